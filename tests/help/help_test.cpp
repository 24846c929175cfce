/*
 * Tests the help window, the tutorial link, the About message and the status bar's version
 * message, all through the main window's actions and clicks. WindowTest's dialogs_ records modal
 * windows and messages instead of showing them. Its on_modal callback runs while a modal window is
 * open, so a test can read the window and then close it to let the trigger return.
 */
#include "help/help_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "app/widgets/status_bar.h"
#include "platform/web_address.h"
#include "ui/error_box.h"
#include "window_fixture.h"

namespace velmora {
namespace {

using testing::Find;
using testing::Q;

class HelpTest : public testing::WindowTest {};

TEST_F(HelpTest, TheHelpWindowHoldsTheTextAndStandsBesideTheMainWindow) {
  auto window = Start();
  auto& help = Find<HelpWindow>(*window, "helpWindow");
  auto& text = Find<QPlainTextEdit>(help, "helpText");
  const QStringList lines = text.toPlainText().split('\n');
  // The text is checked by its line count and its first and last lines, and then whole against the
  // resource file.
  ASSERT_EQ(lines.size(), 56);
  EXPECT_EQ(lines[0], "       Velmorascope");
  EXPECT_EQ(lines[55], "     recorded at will result in apparent \"normal speed.\"  ");
  // Kept once, in its resource file, whose own last line end is not shown.
  QFile source(VELMORA_SOURCE_DIR "/help/help_text.txt");
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  // The widget's text lacks the file's final line end, so one is appended before comparing.
  EXPECT_EQ(text.toPlainText() + "\n", QString::fromUtf8(source.readAll()));
  EXPECT_TRUE(text.isReadOnly());
  EXPECT_EQ(help.windowTitle(), "Velmorascope Help");
  EXPECT_EQ(help.size(), QSize(563, 562));
  EXPECT_EQ(Find(help, "closeButton").geometry(), QRect(249, 507, 75, 25));

  window->show();
  QString shown_text;
  // Two main-window positions show that the help window is placed relative to the main window, at
  // its frame's top-left plus (10, 30), rather than at a fixed spot.
  for (const QPoint corner : {QPoint(100, 80), QPoint(300, 200)}) {
    window->move(corner);
    shown_text.clear();
    // The callback reads the text while the window is modal and then clicks Close, so trigger
    // returns and the window is hidden afterwards.
    dialogs_.on_modal = [&](QDialog&) {
      shown_text = text.toPlainText();
      QTest::mouseClick(&Find(help, "closeButton"), Qt::LeftButton);
    };
    Find<QAction>(*window, "helpAction").trigger();
    EXPECT_EQ(dialogs_.modal_windows.back().second,
              window->frameGeometry().topLeft() + QPoint(10, 30));
    EXPECT_EQ(shown_text, HelpText());
    EXPECT_FALSE(help.isVisible());
  }
  // The pop-up's help item opens the same window, making the third modal window recorded.
  Find<QAction>(*window, "pictureHelpAction").trigger();
  EXPECT_EQ(dialogs_.modal_windows.size(), 3u) << "the pop-up's item too";
}

TEST_F(HelpTest, TheLinkOpensTheTutorialAddressAndNeverComplains) {
  auto window = Start();
  std::vector<QUrl> opened;
  // For this scope, opening a web address only records the URL.
  ScopedWebAddressOpener opener([&](const QUrl& url) { opened.push_back(url); });
  QLabel& link = Find<QLabel>(*window, "tutorialLink");
  QTest::mouseClick(&link, Qt::LeftButton);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], QUrl(window->tutorial_address()));
  EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
  EXPECT_TRUE(link.font().underline());

  // With an address that is not valid, a click opens nothing and raises no error message.
  HelpWindow unusable("not an address", nullptr);
  QTest::mouseClick(&Find<QLabel>(unusable, "tutorialLink"), Qt::LeftButton);
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(HelpTest, AboutNamesTheSettingsFolderWhetherOrNotTheFileExists) {
  auto window = Start();
  // The line breaks are "\n\r" pairs, in that order, and the folder is the fixture's home
  // configuration path.
  const QString expected =
      "Velmorascope v1.0.2 (https://velmorascope.example.org)\n\r\n\r"
      "Configuration settings location:\n\r" +
      Q(dir_.File("home/.config/Ostrevane/Settings"));
  Find<QAction>(*window, "aboutAction").trigger();
  // Closing writes the settings file, so the second About runs with the file present and must give
  // the same text as the first.
  ASSERT_TRUE(window->close());  // writes the settings file
  Find<QAction>(*window, "pictureAboutAction").trigger();
  ASSERT_EQ(dialogs_.messages.size(), 2u);
  for (const auto& message : dialogs_.messages) {
    EXPECT_EQ(message.text, expected);
    EXPECT_EQ(message.caption, ApplicationTitle());
    EXPECT_EQ(message.icon, MessageIcon::kNone);
  }
}

TEST_F(HelpTest, ARightClickOnTheStatusBarShowsTheVersion) {
  auto window = Start();
  window->show();
  auto& status = Find<StatusBar>(*window, "statusBar");
  // Left and middle clicks stay silent. A right click shows the version even with Shift held, on
  // each of panels 0 and 1.
  for (int panel = 0; panel < 2; ++panel) {
    QTest::mouseClick(status.Panel(panel), Qt::LeftButton);
    QTest::mouseClick(status.Panel(panel), Qt::MiddleButton);
    EXPECT_TRUE(dialogs_.messages.empty());
    QTest::mouseClick(status.Panel(panel), Qt::RightButton, Qt::ShiftModifier);
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, "Velmorascope v1.0.2 (https://velmorascope.example.org)");
    dialogs_.messages.clear();
  }
  // Clicking at x = 400 lands on the bar outside both panels.
  QTest::mouseClick(&status, Qt::RightButton, {}, QPoint(400, 5));
  EXPECT_EQ(dialogs_.messages.size(), 1u) << "beyond the panels too";
}

}  // namespace
}  // namespace velmora
