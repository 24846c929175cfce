/*
 * Drives the main window's navigation controls against small generated MJPEG movies, then checks
 * which frame is on screen, the read position, the progress bar and the play or stop state. Each
 * test opens a movie through the fixture's Start and keeps its frames in frames_. It then clicks
 * buttons, calls their handlers directly, or sends raw mouse events to the progress bar. Shown
 * maps the displayed picture back to a frame index by comparing bytes. The fixture's dialogs_
 * collects message boxes and feeds answers to open dialogs, so a test can check that no error was
 * reported.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>

#include "app/widgets/image_view.h"
#include "app/widgets/progress_bar.h"
#include "app/widgets/shape.h"
#include "app/widgets/speed_button.h"
#include "form_fixture.h"

namespace velmora {
namespace {

using testing::ByteVector;
using testing::Q;

class NavigationWindowTest : public testing::FormTest {
 protected:
  // Opens a movie of `frames` and returns the window.
  std::unique_ptr<TForm1> Open(const std::vector<ByteVector>& frames) {
    // Stored before Start so that Shown compares against the exact bytes written into the movie.
    frames_ = frames;
    return Start({Q(WriteMovie("movie.mjpg", frames))});
  }
  std::vector<ByteVector> SmallFrames(int count) {
    std::vector<ByteVector> frames;
    // Each frame is built with its own index as the third argument, so neighbouring frames come
    // from different values.
    for (int i = 0; i < count; ++i) frames.push_back(testing::ColourFrame(32, 24, i));
    return frames;
  }

  // Which frame is on screen, by its bytes; -1 for none of them.
  int Shown(TForm1& form) const {
    const JpegPicture* picture = form.Image1->Picture();
    if (picture == nullptr) return -1;
    const ByteVector bytes(picture->bytes().begin(), picture->bytes().end());
    for (std::size_t k = 0; k < frames_.size(); ++k) {
      const ByteVector& f = frames_[k];
      // A picture counts as frame k if it equals the whole frame or the frame minus its last byte.
      // When more than one frame matches, the lowest index is returned.
      if (bytes == ByteVector(f.begin(), f.end() - 1) || bytes == f) return static_cast<int>(k);
    }
    return -1;
  }

  // Builds the event with both local and global positions and delivers it through sendEvent, so
  // the handler has already run when Send returns. Callers can set the held buttons and modifiers
  // separately from the button that changed.
  static void Send(QWidget* widget, QEvent::Type type, Qt::MouseButton button,
                   Qt::MouseButtons buttons, QPoint at,
                   Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, buttons, keys);
    QCoreApplication::sendEvent(widget, &event);
  }

  std::vector<ByteVector> frames_;
};

TEST_F(NavigationWindowTest, ForwardStepsToTheEndAndBeyond) {
  auto form = Open(SmallFrames(4));
  EXPECT_EQ(Shown(*form), 0);
  QTest::mouseClick(form->btnJogForward, Qt::LeftButton);
  EXPECT_EQ(Shown(*form), 1);
  form->btnJogForwardClick();
  form->btnJogForwardClick();
  EXPECT_EQ(Shown(*form), 3);
  // After the last frame the position equals MovieSize exactly and the bar reads 100.
  EXPECT_EQ(form->Movie.CurrentPos, form->Movie.MovieSize);
  EXPECT_EQ(form->ProgressBar1->value(), 100);

  // Each further step moves CurrentPos one byte past MovieSize, while frame 3 stays shown and the
  // bar stays at 100.
  for (int i = 1; i <= 3; ++i) {
    form->btnJogForwardClick();
    EXPECT_EQ(Shown(*form), 3);
    EXPECT_EQ(form->Movie.CurrentPos, form->Movie.MovieSize + i);
    EXPECT_EQ(form->ProgressBar1->value(), 100);
  }
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(NavigationWindowTest, AFrameLongerThanTheWindowIsNeverShown) {
  const ByteVector big = testing::PaddedToSize(testing::ColourFrame(32, 24, 7), 150010);
  auto form = Open({testing::ColourFrame(32, 24, 0), big, testing::ColourFrame(32, 24, 2)});
  // The cap of 50 steps stops the loop if the oversized frame were ever shown or skipped wrongly.
  int steps = 0;
  while (Shown(*form) == 0 && steps < 50) {
    form->btnJogForwardClick();
    ++steps;
  }
  EXPECT_EQ(steps, 12);  // 10 one-byte steps, the headless tail, then frame 2
  EXPECT_EQ(Shown(*form), 2);
}

TEST_F(NavigationWindowTest, BackStepsShowThePreviousFrame) {
  std::vector<ByteVector> frames = SmallFrames(6);
  for (auto& f : frames) f = testing::PaddedToSize(f, 2000);  // equal lengths, as the rule assumes
  auto form = Open(frames);
  for (int i = 0; i < 4; ++i) form->btnJogForwardClick();
  ASSERT_EQ(Shown(*form), 4);
  QTest::mouseClick(form->btnJogBack, Qt::LeftButton);
  EXPECT_EQ(Shown(*form), 3);
  // From frame 4, the first back step shows 3, the second leaves 3 on screen, and only the third
  // reaches 2.
  form->btnJogBackClick();
  EXPECT_EQ(Shown(*form), 3);
  form->btnJogBackClick();
  EXPECT_EQ(Shown(*form), 2);
  EXPECT_EQ(form->ProgressBar1->value(),
            ProgressPercent(form->Movie.CurrentPos, form->Movie.MovieSize));
}

TEST_F(NavigationWindowTest, HomePausesOnlyWhenItsFrameShows) {
  auto form = Open(SmallFrames(4));
  form->btnJogForwardClick();
  form->btnRunClick();
  // Playback must be running first, or the pause checked below would prove nothing.
  ASSERT_TRUE(form->tmrFrames->Enabled());
  QTest::mouseClick(form->btnHome, Qt::LeftButton);
  EXPECT_EQ(Shown(*form), 0);
  // Home leaves CurrentPos just past the first frame, at its byte length.
  EXPECT_EQ(form->Movie.CurrentPos, static_cast<std::int64_t>(frames_[0].size()));
  EXPECT_FALSE(form->tmrFrames->Enabled());
  EXPECT_TRUE(form->btnStop->isChecked());

  // A movie whose first bytes are no frame: the error box, and playback runs on.
  const std::string junk = WriteMovie("junk.mjpg", {ByteVector{'x', 0xFF, 0xD9}, frames_[1]});
  dialogs_.open_answers.push_back(Q(junk));
  form->btnOpenClick();
  // Clears whatever opening the junk file reported, so the count below covers Home alone.
  dialogs_.messages.clear();
  form->btnRunClick();
  QTest::mouseClick(form->btnHome, Qt::LeftButton);
  EXPECT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_TRUE(form->tmrFrames->Enabled());
  EXPECT_TRUE(form->btnRun->isChecked());
}

TEST_F(NavigationWindowTest, EndShowsTheTailAndAlwaysPauses) {
  const std::vector<ByteVector> frames = SmallFrames(3);
  // The last frame is cut 40 bytes short, so End has to show a tail that is not a whole frame.
  const ByteVector cut(frames[2].begin(), frames[2].end() - 40);
  auto form = Open({frames[0], frames[1], cut});
  form->btnRunClick();
  QTest::mouseClick(form->btnEnd, Qt::LeftButton);
  EXPECT_EQ(
      ByteVector(form->Image1->Picture()->bytes().begin(), form->Image1->Picture()->bytes().end()),
      cut);
  EXPECT_EQ(form->Movie.CurrentPos, form->Movie.MovieSize);
  EXPECT_EQ(form->ProgressBar1->value(), 100);
  EXPECT_FALSE(form->tmrFrames->Enabled());
  EXPECT_TRUE(form->btnStop->isChecked());
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(NavigationWindowTest, PressingTheBarSeeksAndPauses) {
  auto form = Open(SmallFrames(5));
  form->show();
  ProgressBar* bar = form->ProgressBar1;
  form->btnRunClick();

  // A left press at x = 0 is expected to show frame 1 and leave CurrentPos after frames 0 and 1.
  Send(bar, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(0, 7));
  EXPECT_EQ(Shown(*form), 1) << "offset 0 skips the first frame";
  EXPECT_EQ(form->Movie.CurrentPos,
            static_cast<std::int64_t>(frames_[0].size() + frames_[1].size()));
  EXPECT_EQ(bar->value(), ProgressPercent(form->Movie.CurrentPos, form->Movie.MovieSize));
  EXPECT_EQ(form->ShapeStart->x(), 3);
  EXPECT_FALSE(form->tmrFrames->Enabled());
  EXPECT_TRUE(form->btnStop->isChecked());
  Send(bar, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(0, 7));

  // A middle press at the right edge leaves CurrentPos 2 bytes past MovieSize and keeps frame 1
  // shown.
  Send(bar, QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, QPoint(bar->width(), 7));
  EXPECT_EQ(Shown(*form), 1) << "the right end finds nothing to show";
  EXPECT_EQ(form->Movie.CurrentPos, form->Movie.MovieSize + 2);
  EXPECT_EQ(bar->value(), 100);
  Send(bar, QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton, QPoint(bar->width(), 7));

  // Shift, Ctrl or the right button set the end marker and do not seek.
  form->btnHomeClick();
  const std::int64_t home = form->Movie.CurrentPos;
  Send(bar, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(200, 7),
       Qt::ShiftModifier);
  Send(bar, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(200, 7),
       Qt::ControlModifier);
  Send(bar, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, QPoint(200, 7));
  EXPECT_EQ(form->Movie.CurrentPos, home);
  EXPECT_EQ(Shown(*form), 0);
}

TEST_F(NavigationWindowTest, DraggingBeyondTheBarSeeksToItsEnds) {
  auto form = Open(SmallFrames(5));
  form->show();
  ProgressBar* bar = form->ProgressBar1;
  // A move with the left button held, 50 pixels left of the bar, still seeks to offset 0 and drags
  // the marker.
  Send(bar, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPoint(-50, 7));
  EXPECT_EQ(form->ShapeStart->x(), -47);
  EXPECT_EQ(Shown(*form), 1) << "sought to offset 0";

  // Past the right edge the bar clamps at 100 and the marker follows the pointer plus 3.
  Send(bar, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPoint(bar->width() + 80, 7));
  EXPECT_EQ(bar->value(), 100);
  EXPECT_EQ(form->ShapeStart->x(), bar->width() + 83);
  EXPECT_EQ(form->Movie.CurrentPos, form->Movie.MovieSize + 2);

  // With only the right button held, the marker stays where the last left drag put it.
  Send(bar, QEvent::MouseMove, Qt::NoButton, Qt::RightButton, QPoint(10, 7));
  EXPECT_EQ(form->ShapeStart->x(), bar->width() + 83) << "only the left button drags";
}

TEST_F(NavigationWindowTest, WithoutAMovieTheBarAndStepsDoNothing) {
  // Start with no arguments, so no movie is loaded.
  auto form = Start();
  form->show();
  Send(form->ProgressBar1, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton,
       QPoint(100, 7));
  form->btnJogForwardClick();
  form->btnJogBackClick();
  form->btnEndClick();
  // After every control has been tried there is still no picture, the bar reads 0 and no message
  // box has appeared.
  EXPECT_EQ(form->Image1->Picture(), nullptr);
  EXPECT_EQ(form->ProgressBar1->value(), 0);
  EXPECT_TRUE(dialogs_.messages.empty());
}

}  // namespace
}  // namespace velmora
