#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

#include "app/widgets/image_view.h"
#include "app/widgets/speed_button.h"
#include "app/widgets/spin_edit.h"
#include "form_fixture.h"
#include "platform/keyboard.h"

namespace velmora {
namespace {

using testing::Q;

// Counts frames by CurrentPos: each forward step of this movie moves it by
// exactly one frame.
class PlaybackTest : public testing::FormTest {
 protected:
  void SetUp() override {
    std::vector<testing::ByteVector> frames;
    for (int i = 0; i < 40; ++i) {
      frames.push_back(testing::PaddedToSize(testing::ColourFrame(32, 24, i), kFrameLength));
    }
    form_ = Start({Q(WriteMovie("movie.mjpg", frames))});
    form_->show();
  }
  std::int64_t Frame() const { return form_->Movie.CurrentPos / kFrameLength - 1; }

  void PressJog(SpeedButton* button, Qt::MouseButton mouse = Qt::LeftButton,
                Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QTest::mousePress(button, mouse, keys);
  }
  void ReleaseJog(SpeedButton* button, Qt::MouseButton mouse = Qt::LeftButton,
                  QPoint at = QPoint()) {
    QTest::mouseRelease(button, mouse, Qt::NoModifier, at);
  }

  static constexpr std::int64_t kFrameLength = 2000;
  std::unique_ptr<TForm1> form_;
};

TEST_F(PlaybackTest, RunStepsOncePerDelayAndPauseStops) {
  QTest::mouseClick(form_->btnRun, Qt::LeftButton);
  EXPECT_TRUE(form_->btnRun->isChecked());
  EXPECT_FALSE(form_->btnStop->isChecked());
  clock_.Advance(99);
  EXPECT_EQ(Frame(), 0);
  clock_.Advance(1);
  EXPECT_EQ(Frame(), 1);
  clock_.Advance(300);
  EXPECT_EQ(Frame(), 4);

  QTest::mouseClick(form_->btnRun,
                    Qt::LeftButton);  // already down: its handler runs, nothing restarts
  EXPECT_TRUE(form_->btnRun->isChecked());
  clock_.Advance(100);
  EXPECT_EQ(Frame(), 5);

  QTest::mouseClick(form_->btnStop, Qt::LeftButton);
  EXPECT_TRUE(form_->btnStop->isChecked());
  EXPECT_FALSE(form_->btnRun->isChecked());
  clock_.Advance(1000);
  EXPECT_EQ(Frame(), 5);
}

TEST_F(PlaybackTest, ANewDelayDuringPlaybackRestartsTheWait) {
  form_->btnRunClick();
  clock_.Advance(60);
  form_->spFrames->setValue(200);
  EXPECT_EQ(form_->Label10->text(), "(5.0 fps)");
  clock_.Advance(199);
  EXPECT_EQ(Frame(), 0);
  clock_.Advance(1);
  EXPECT_EQ(Frame(), 1);
}

TEST_F(PlaybackTest, RunWithoutAMovieFileLeavesTheTimerOff) {
  std::filesystem::remove(dir_.File("movie.mjpg"));
  form_->btnRunClick();
  EXPECT_TRUE(form_->btnRun->isChecked());
  EXPECT_FALSE(form_->tmrFrames->Enabled());
}

TEST_F(PlaybackTest, PlaybackRunsOnPastTheEndOfTheMovie) {
  form_->btnEndClick();
  form_->btnRunClick();
  clock_.Advance(500);
  EXPECT_TRUE(form_->tmrFrames->Enabled());
  EXPECT_EQ(form_->Movie.CurrentPos, form_->Movie.MovieSize + 5);
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(PlaybackTest, JogClicksAndHolds) {
  PressJog(form_->btnJogForward);
  ReleaseJog(form_->btnJogForward);
  EXPECT_EQ(Frame(), 1) << "a short click is one step";

  PressJog(form_->btnJogForward);
  clock_.Advance(1200);
  EXPECT_EQ(Frame(), 3);
  ReleaseJog(form_->btnJogForward);
  EXPECT_EQ(Frame(), 4) << "a hold of 1.2 s is two repeats and the click";

  PressJog(form_->btnJogForward);
  clock_.Advance(600);
  ReleaseJog(form_->btnJogForward, Qt::LeftButton, QPoint(-20, -20));
  EXPECT_EQ(Frame(), 5) << "released away from the button: no click step";
  clock_.Advance(2000);
  EXPECT_EQ(Frame(), 5) << "the repeat stopped";

  PressJog(form_->btnJogForward, Qt::RightButton);
  clock_.Advance(1000);
  ReleaseJog(form_->btnJogForward, Qt::RightButton);
  EXPECT_EQ(Frame(), 7) << "the right button repeats, without a click";
}

TEST_F(PlaybackTest, ShiftSpeedsTheRepeatFromTheNextTick) {
  bool shift = false;
  ScopedShiftState keyboard([&] { return shift; });
  PressJog(form_->btnJogForward);
  clock_.Advance(500);
  EXPECT_EQ(Frame(), 1);
  shift = true;
  clock_.Advance(500);  // this tick still comes after 500 ms, then 100 ms apart
  EXPECT_EQ(Frame(), 2);
  clock_.Advance(300);
  EXPECT_EQ(Frame(), 5);
  shift = false;
  clock_.Advance(100);
  EXPECT_EQ(Frame(), 6);
  clock_.Advance(400);
  EXPECT_EQ(Frame(), 6);
  ReleaseJog(form_->btnJogForward);

  PressJog(form_->btnJogForward, Qt::LeftButton, Qt::ShiftModifier);
  shift = true;
  clock_.Advance(100);
  EXPECT_EQ(Frame(), 8) << "Shift held at the press repeats every 100 ms";
  ReleaseJog(form_->btnJogForward);
}

TEST_F(PlaybackTest, AJogDuringPlaybackSuspendsItAndResumesAFullDelayLater) {
  form_->btnRunClick();
  clock_.Advance(50);
  PressJog(form_->btnJogForward);
  EXPECT_FALSE(form_->tmrFrames->Enabled());
  clock_.Advance(300);
  EXPECT_EQ(Frame(), 0);
  ReleaseJog(form_->btnJogForward);
  EXPECT_EQ(Frame(), 1);
  EXPECT_TRUE(form_->tmrFrames->Enabled());
  EXPECT_TRUE(form_->btnRun->isChecked());
  clock_.Advance(99);
  EXPECT_EQ(Frame(), 1);
  clock_.Advance(1);
  EXPECT_EQ(Frame(), 2);
}

TEST_F(PlaybackTest, JogBackRepeats) {
  for (int i = 0; i < 10; ++i) form_->btnJogForwardClick();
  const std::int64_t before = form_->Movie.CurrentPos;
  PressJog(form_->btnJogBack);
  clock_.Advance(500);
  EXPECT_LT(form_->Movie.CurrentPos, before);
  ReleaseJog(form_->btnJogBack);
  EXPECT_FALSE(form_->tmrJogB->Enabled());
}

TEST_F(PlaybackTest, TheDelayIsTakenAsTypedAndClampedOnLeaving) {
  QLineEdit* edit = form_->spFrames->findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  edit->setText("80");
  EXPECT_EQ(form_->tmrFrames->Interval(), 80);
  EXPECT_EQ(form_->Label10->text(), "(13.0 fps)");

  edit->setText("0");
  EXPECT_EQ(form_->tmrFrames->Interval(), 0);
  EXPECT_EQ(form_->Label10->text(), "(13.0 fps)") << "no rate for 0: the label keeps its text";
  form_->btnRunClick();
  clock_.Advance(1000);
  EXPECT_EQ(Frame(), 0) << "an interval of 0 never ticks";

  edit->setText("");
  EXPECT_EQ(form_->tmrFrames->Interval(), 33);
  EXPECT_EQ(form_->Label10->text(), "(30.0 fps)");

  edit->setText("20");
  EXPECT_EQ(form_->tmrFrames->Interval(), 20);
  QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
  QCoreApplication::sendEvent(form_->spFrames, &leave);
  EXPECT_EQ(edit->text(), "33");
  EXPECT_EQ(form_->tmrFrames->Interval(), 33);
}

TEST_F(PlaybackTest, TheRateLabelUsesTheLocalesDecimalSeparator) {
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  form_->spFrames->setValue(120);
  EXPECT_EQ(form_->Label10->text(), "(8,3 fps)");
  QLocale::setDefault(before);
}

}  // namespace
}  // namespace velmora
