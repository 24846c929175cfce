#include "help/help_window.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "../app/form_fixture.h"
#include "app/error_box.h"
#include "app/widgets/status_bar.h"
#include "platform/web_address.h"

namespace velmora {
namespace {

using testing::Q;

constexpr char kHelpText[] = R"(       Velmorascope
       ============

  Buttons:
  -------

     OPEN:  Open File dialogue to select movie to play.

  << HOME:  Rewind movie to beginning.

  <  BACK:  Press PAUSE first then click to move back one frame.
            Press & Hold to move back at half-second intervals.
            Hold Shift + BACK to reverse at 100ms intervals.

     RUN:   Run movie. Frame delay is set in 'FRAMES msec' box.

  || PAUSE: Pause movie.

  > FWD:    Press PAUSE first then click to move forward one frame.
            Press & Hold to move forward at half-second intervals.
            Hold Shift + FWD to run forward at 100ms intervals.

  >> END:   Fast-Forward to the end of the movie.

    SNAP:   Take a JPG image. Movie automatically pauses while
            a filename to save the image is selected.

  Progress Bar:
  ------------

  Left-click on the progress bar to jump movie to that position.
  Hold left mouse button down to drag slider to any position.

  Export As AVI:
  -------------

  1. Select a Start position for the export by left-clicking on the
     Progress Bar as normal.

  2. Select the End position for the export by right-clicking on the
     Progress Bar.

  3. From the Export menu, select 'Export file as AVI.'

  4. A dialogue box to select a filename will be shown.

  5. NOTE: When 'Export' | 'Show AVI file compression options' is checked,
     a dialogue box will be shown for selection of compression codecs
     available on the system.
     NOTE:  Not all codecs will work successfully with MJPEG files:
     'Uncompressed' and 'Microsoft Video 1' are recommended.

  6. The number of frames/second can be set with the 'Set AVI frames per
     second' menu item. A value of 1fps is the lowest that can be set but,
     generally, setting it to the same value as the MJPEG frames were
     recorded at will result in apparent "normal speed."  )";

class HelpTest : public testing::FormTest {
 protected:
  HelpTest() { Form2 = &help_; }
  ~HelpTest() override { Form2 = nullptr; }
  TForm2 help_;
};

TEST_F(HelpTest, TheHelpWindowHoldsTheTextAndStandsBesideTheMainWindow) {
  const QStringList lines = help_.Memo1->toPlainText().split('\n');
  EXPECT_EQ(lines.size(), 56);
  EXPECT_EQ(help_.Memo1->toPlainText(), kHelpText);
  EXPECT_TRUE(lines[55].endsWith("\"normal speed.\"  "));
  EXPECT_TRUE(help_.Memo1->isReadOnly());
  EXPECT_EQ(help_.windowTitle(), "Velmorascope Help");
  EXPECT_EQ(help_.size(), QSize(563, 562));
  EXPECT_EQ(help_.Button1->geometry(), QRect(249, 507, 75, 25));

  auto form = Start();
  form->show();
  QString shown_text;
  for (const QPoint corner : {QPoint(100, 80), QPoint(300, 200)}) {
    form->move(corner);
    shown_text.clear();
    dialogs_.on_modal = [&](QDialog&) {
      shown_text = help_.Memo1->toPlainText();
      QTest::mouseClick(help_.Button1, Qt::LeftButton);
    };
    form->Help2->trigger();
    EXPECT_EQ(dialogs_.modal_windows.back().second,
              form->frameGeometry().topLeft() + QPoint(10, 30));
    EXPECT_EQ(shown_text, kHelpText);
    EXPECT_FALSE(help_.isVisible());
  }
  form->mnuHelp->trigger();
  EXPECT_EQ(dialogs_.modal_windows.size(), 3u) << "the pop-up's item too";
}

TEST_F(HelpTest, TheLinkOpensTheTutorialAddressAndNeverComplains) {
  auto form = Start();
  std::vector<QString> opened;
  ScopedWebAddressOpener opener([&](const QString& address) { opened.push_back(address); });
  QTest::mouseClick(help_.Label1, Qt::LeftButton);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], form->TutorialUrl);

  form->TutorialUrl.clear();
  QTest::mouseClick(help_.Label1, Qt::LeftButton);
  EXPECT_EQ(opened.back(), "");
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(help_.Label1->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_TRUE(help_.Label1->font().underline());
}

TEST(WebAddress, AnEmptyAddressDoesNothing) {
  OpenWebAddress("");
}

TEST_F(HelpTest, AboutNamesTheSettingsFolderWhetherOrNotTheFileExists) {
  auto form = Start();
  const QString expected =
      "Velmorascope v1.0.2 (https://velmorascope.example.org)\n\r\n\r"
      "Configuration settings location:\n\r" +
      Q(dir_.File("home/.config/Ostrevane/Settings"));
  form->About1->trigger();
  ASSERT_TRUE(form->close());  // writes the settings file
  form->mnuAbout->trigger();
  ASSERT_EQ(dialogs_.messages.size(), 2u);
  for (const auto& message : dialogs_.messages) {
    EXPECT_EQ(message.text, expected);
    EXPECT_EQ(message.caption, ApplicationTitle());
    EXPECT_EQ(message.icon, MessageIcon::kNone);
  }
}

TEST_F(HelpTest, ARightClickOnTheStatusBarShowsTheVersion) {
  auto form = Start();
  form->show();
  for (int panel = 0; panel < 2; ++panel) {
    QTest::mouseClick(form->StatusBar1->Panel(panel), Qt::LeftButton);
    QTest::mouseClick(form->StatusBar1->Panel(panel), Qt::MiddleButton);
    EXPECT_TRUE(dialogs_.messages.empty());
    QTest::mouseClick(form->StatusBar1->Panel(panel), Qt::RightButton, Qt::ShiftModifier);
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, "Velmorascope v1.0.2 (https://velmorascope.example.org)");
    dialogs_.messages.clear();
  }
  QTest::mouseClick(form->StatusBar1, Qt::RightButton, {}, QPoint(400, 5));
  EXPECT_EQ(dialogs_.messages.size(), 1u) << "beyond the panels too";
}

}  // namespace
}  // namespace velmora
