/*
 * Drives the File menu's associations dialog in a running main window and checks what registering
 * and unregistering leave behind under the temporary home. That covers hive keys, a desktop entry,
 * a MIME package, an icon and the mimeapps.list defaults. The fixture's on_modal hook runs while
 * each modal dialog is open, so a test ticks or clears the box and presses OK from inside it;
 * ChooseInDialog wraps that sequence. A failed save shows up as a message in dialogs_.messages and
 * keeps the dialog open. The tests also cover the first-run prompt, quoting in the Exec line, and
 * not waiting for the desktop's database tools.
 */
#include "shell/associations_dialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <csignal>
#include <sstream>

#include "platform/desktop_integration.h"
#include "platform/profile_file.h"
#include "platform/registry.h"
#include "scoped_env.h"
#include "window_fixture.h"

namespace velmora {
namespace {

using testing::Find;
using testing::Q;

class AssociationsTest : public testing::WindowTest {
 protected:
  // The hive path under the temporary home's data folder, matching the path RegistryAccessor works
  // out.
  std::string Hive() const { return dir_.File("home/.local/share/Ostrevane/hkcu.reg"); }
  std::string HiveText() const {
    const auto bytes = testing::ReadFile(Hive());
    return std::string(bytes.begin(), bytes.end());
  }
  std::string DesktopEntry() const {
    return dir_.File("home/.local/share/applications/velmorascope.desktop");
  }
  std::string MimeApps() const { return dir_.File("home/.config/mimeapps.list"); }
  // Reads through a fresh accessor, so it reflects the hive file on disk rather than any state
  // held in the window.
  static bool Registered() { return RegistryAccessor().KeyExists("Software\\Classes\\Quorvane"); }

  static AssociationsDialog& Dialog(MainWindow& window) {
    return Find<AssociationsDialog>(window, "associationsDialog");
  }
  // Opens the dialog from the File menu, sets the box and presses OK.
  void ChooseInDialog(MainWindow& window, bool set) {
    // The hook is set before trigger because the dialog runs modally inside trigger, which returns
    // only once the dialog is done.
    ShowActive(window);
    dialogs_.on_modal = [set](QDialog& dialog) {
      Find<QCheckBox>(dialog, "setAssociationBox").setChecked(set);
      QTest::mouseClick(&Find(dialog, "okButton"), Qt::LeftButton);
    };
    Find<QAction>(window, "associationsAction").trigger();
  }
};

// Registering points .mjpg and .mjpeg at the class and gives the class a description, an icon and
// an open command with a quoted %1. It also adds a UserChoice under FileExts for each extension.
// Sibling keys are written in name order.
TEST_F(AssociationsTest, RegisteringWritesTheClassTheExtensionsAndTheCommand) {
  auto window = Start();
  ChooseInDialog(*window, true);
  EXPECT_FALSE(Dialog(*window).isVisible());
  EXPECT_EQ(
      HiveText(),
      "Windows Registry Editor Version 5.00\n\n"
      "[HKEY_CURRENT_USER\\Software]\n\n"
      "[HKEY_CURRENT_USER\\Software\\Classes]\n\n"
      "[HKEY_CURRENT_USER\\Software\\Classes\\.mjpeg]\n@=\"Quorvane\"\n\n"
      "[HKEY_CURRENT_USER\\Software\\Classes\\.mjpg]\n@=\"Quorvane\"\n\n"
      "[HKEY_CURRENT_USER\\Software\\Classes\\Quorvane]\n@=\"MJPEG Video\"\n\n"
      "[HKEY_CURRENT_USER\\Software\\Classes\\Quorvane\\DefaultIcon]\n@=\"/opt/My "
      "Apps/velmorascope\"\n\n"
      "[HKEY_CURRENT_USER\\Software\\Classes\\Quorvane\\shell]\n\n"
      "[HKEY_CURRENT_USER\\Software\\Classes\\Quorvane\\shell\\open]\n\n"
      "[HKEY_CURRENT_USER\\Software\\Classes\\Quorvane\\shell\\open\\command]\n"
      "@=\"/opt/My Apps/velmorascope \\\"%1\\\"\"\n\n"
      "[HKEY_CURRENT_USER\\Software\\Microsoft]\n\n"
      "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows]\n\n"
      "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion]\n\n"
      "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer]\n\n"
      "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts]\n\n"
      "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\."
      "mjpeg]\n\n"
      "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\."
      "mjpeg\\UserChoice]\n"
      "\"a\"=\"velmorascope\"\n\n"
      "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.mjpg]"
      "\n\n"
      "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\."
      "mjpg\\UserChoice]\n"
      "\"a\"=\"velmorascope\"\n\n");
  // The dialog opens at the main window's frame corner offset by 80 right and 50 down.
  EXPECT_EQ(dialogs_.modal_windows.back().second,
            window->frameGeometry().topLeft() + QPoint(80, 50));
}

// With the registration already in place, the box opens ticked, and OK without a change rewrites
// nothing, not even a command edited since.
TEST_F(AssociationsTest, TheBoxShowsTheStateAndOkWithoutAChangeChangesNothing) {
  auto window = Start();
  ChooseInDialog(*window, true);
  {
    RegistryAccessor registry;  // as if the program had been moved since
    registry.WriteString("Software\\Classes\\Quorvane\\shell\\open\\command", "",
                         "/old/place \"%1\"");
  }
  bool ticked_on_show = false;
  dialogs_.on_modal = [&](QDialog& dialog) {
    ticked_on_show = Find<QCheckBox>(dialog, "setAssociationBox").isChecked();
    QTest::mouseClick(&Find(dialog, "okButton"), Qt::LeftButton);
  };
  Find<QAction>(*window, "associationsAction").trigger();
  EXPECT_TRUE(ticked_on_show);
  EXPECT_EQ(RegistryAccessor().ReadString("Software\\Classes\\Quorvane\\shell\\open\\command", ""),
            "/old/place \"%1\"");
}

TEST_F(AssociationsTest, UnregisteringDeletesTheExtensionKeysWholeAndKeepsUserChoice) {
  auto window = Start();
  ChooseInDialog(*window, true);
  {
    RegistryAccessor registry;
    // Values and subkeys the program did not write, added to both extension keys.
    registry.CreateKey("Software\\Classes\\.mjpg\\OpenWithProgids");
    registry.WriteString("Software\\Classes\\.mjpg\\OpenWithProgids", "Other.App", "");
    registry.WriteString("Software\\Classes\\.mjpeg", "Content Type", "video/x-mjpeg");
  }
  // Unregistering deletes each extension key whole, foreign values included, and deletes the class
  // key. The UserChoice keys under FileExts stay.
  ChooseInDialog(*window, false);
  const RegistryAccessor registry;
  for (const char* gone :
       {"Software\\Classes\\.mjpg", "Software\\Classes\\.mjpeg", "Software\\Classes\\Quorvane"}) {
    EXPECT_FALSE(registry.KeyExists(gone)) << gone;
  }
  EXPECT_EQ(
      registry.ReadString(
          "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.mjpg\\UserChoice",
          "a"),
      "velmorascope");
  EXPECT_TRUE(registry.KeyExists(
      "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.mjpeg\\UserChoice"));
}

// OK unticked while nothing is registered is no change: no hive file is created and the stray
// desktop entry is left.
TEST_F(AssociationsTest, OkUntickedWhileUnregisteredTouchesNothing) {
  // A leftover desktop entry: a change of the registration would remove it.
  std::filesystem::create_directories(std::filesystem::path(DesktopEntry()).parent_path());
  testing::WriteFile(DesktopEntry(), {'x'});
  auto window = Start();
  ChooseInDialog(*window, false);
  EXPECT_TRUE(std::filesystem::exists(DesktopEntry()));
  EXPECT_FALSE(std::filesystem::exists(Hive()));
}

TEST_F(AssociationsTest, AValueThatCannotBeWrittenIsReportedAndTheDialogStaysOpen) {
  // A folder at the hive path makes every save fail.
  std::filesystem::create_directories(Hive());  // the hive cannot be saved
  auto window = Start();
  bool open_after_ok = false;
  dialogs_.on_modal = [&](QDialog& dialog) {
    Find<QCheckBox>(dialog, "setAssociationBox").setChecked(true);
    QTest::mouseClick(&Find(dialog, "okButton"), Qt::LeftButton);
    // The dialog is checked for visibility right after the click, while the hook still runs inside
    // the modal dialog.
    open_after_ok = dialog.isVisible();
  };
  Find<QAction>(*window, "associationsAction").trigger();
  EXPECT_TRUE(open_after_ok);
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].text, "Failed to set data for ''") << "a quote needs no full stop";
  // The hive is written before the desktop files, so a failed save leaves no desktop entry.
  EXPECT_FALSE(std::filesystem::exists(DesktopEntry())) << "the desktop follows no failed change";
}

TEST_F(AssociationsTest, AHiveThatWouldGrowPastItsBoundOnSaveIsLeftAsItWas) {
  // 15 keys 512 deep with names of 255 letters, their parents left out: 2 MB
  // that every key's own line would make some 500 MB.
  std::string text = "Windows Registry Editor Version 5.00\n\n";
  // One branch writes about 512 × 512 × 256 / 2 bytes of parent lines, roughly 33.5 million, so
  // fifteen branches pass the 64 MB save bound while the input stays small.
  for (int branch = 0; branch < 15; ++branch) {
    text += "[HKEY_CURRENT_USER\\" + std::to_string(branch);
    for (int level = 1; level < 512; ++level) text += "\\" + std::string(255, 'n');
    text += "]\n\n";
  }
  std::filesystem::create_directories(std::filesystem::path(Hive()).parent_path());
  testing::WriteFile(Hive(), testing::ByteVector(text.begin(), text.end()));
  auto window = Start();
  dialogs_.on_modal = [&](QDialog& dialog) {
    Find<QCheckBox>(dialog, "setAssociationBox").setChecked(true);
    QTest::mouseClick(&Find(dialog, "okButton"), Qt::LeftButton);
    dialog.close();
  };
  Find<QAction>(*window, "associationsAction").trigger();
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].text, "Failed to set data for ''");
  EXPECT_TRUE(HiveText() == text) << "the file on disk is exactly as it was";
  EXPECT_FALSE(std::filesystem::exists(DesktopEntry()));
}

// Both Escape and close() leave the dialog visible.
TEST_F(AssociationsTest, EscapeAndTheCloseBoxDoNotDismissTheDialog) {
  auto window = Start();
  bool open_after = false;
  dialogs_.on_modal = [&](QDialog& dialog) {
    QTest::keyClick(&dialog, Qt::Key_Escape);
    dialog.close();
    open_after = dialog.isVisible();
  };
  Find<QAction>(*window, "associationsAction").trigger();
  EXPECT_TRUE(open_after);
}

// A hive that does not parse counts as unregistered, so the box opens unticked. Registering then
// writes a fresh hive and keeps the bad bytes as hkcu.reg.damaged.
TEST_F(AssociationsTest, ADamagedHiveCountsAsUnregistered) {
  std::filesystem::create_directories(std::filesystem::path(Hive()).parent_path());
  testing::WriteFile(Hive(), {'?', '?'});
  auto window = Start();
  bool ticked = true;
  dialogs_.on_modal = [&](QDialog& dialog) {
    ticked = Find<QCheckBox>(dialog, "setAssociationBox").isChecked();
    Find<QCheckBox>(dialog, "setAssociationBox").setChecked(true);
    QTest::mouseClick(&Find(dialog, "okButton"), Qt::LeftButton);
  };
  Find<QAction>(*window, "associationsAction").trigger();
  EXPECT_FALSE(ticked);
  EXPECT_TRUE(Registered());
  EXPECT_EQ(testing::ReadFile(Hive() + ".damaged"), (testing::ByteVector{'?', '?'}));
}

// With no settings file, the first activation of the window prompts once with the box unticked.
// Switching to another window and back does not prompt again.
TEST_F(AssociationsTest, TheFirstRunPromptShowsOnceWithTheBoxUnticked) {
  auto window = Start();
  int shown = 0;
  bool ticked = true;
  dialogs_.on_modal = [&](QDialog& dialog) {
    ++shown;
    ticked = Find<QCheckBox>(dialog, "setAssociationBox").isChecked();
    QTest::mouseClick(&Find(dialog, "okButton"), Qt::LeftButton);
  };
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  // Lets the prompt, which runs after activation, open before the counts are checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(ticked);
  EXPECT_FALSE(Registered()) << "OK with the box unticked registers nothing";

  QWidget other;
  other.show();
  other.activateWindow();
  (void)QTest::qWaitForWindowActive(&other);
  window->activateWindow();
  (void)QTest::qWaitForWindowActive(window.get());
  QCoreApplication::processEvents();
  EXPECT_EQ(shown, 1) << "at most once per run";
}

TEST_F(AssociationsTest, NoPromptOnceTheSettingsFileExists) {
  std::filesystem::create_directories(std::filesystem::path(SettingsFilePath()).parent_path());
  // Any settings file on disk means the program has run before, so no prompt opens.
  testing::WriteFile(SettingsFilePath(), {'[', 'P', ']'});
  auto window = Start();
  dialogs_.on_modal = [](QDialog&) { ADD_FAILURE() << "prompted"; };
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QCoreApplication::processEvents();
  EXPECT_TRUE(dialogs_.modal_windows.empty());
}

// mimeapps.list entries: ours goes first in the existing list for video/x-mjpeg, and other types
// are left alone. Unregistering removes only our entry, and removes the key when ours was the only
// entry.
TEST_F(AssociationsTest, TheDesktopFollowsTheRegistration) {
  std::filesystem::create_directories(dir_.File("home/.config"));
  WriteProfileString(MimeApps(), "Default Applications", "video/mp4", "vlc.desktop;");
  WriteProfileString(MimeApps(), "Default Applications", "video/x-mjpeg", "mpv.desktop;");
  auto window = Start();
  ChooseInDialog(*window, true);

  const auto entry = testing::ReadFile(DesktopEntry());
  const std::string entry_text(entry.begin(), entry.end());
  EXPECT_NE(entry_text.find("Exec=\"/opt/My Apps/velmorascope\" %f\n"), std::string::npos)
      << entry_text;
  EXPECT_NE(entry_text.find("MimeType=video/x-mjpeg;\n"), std::string::npos);
  EXPECT_NE(entry_text.find("Icon=velmorascope\n"), std::string::npos);
  const std::string data = dir_.File("home/.local/share/");
  // The MIME package and the 48x48 icon are copied byte for byte from the source tree's resources.
  EXPECT_EQ(testing::ReadFile(data + "mime/packages/velmorascope.xml"),
            testing::ReadFile(VELMORA_SOURCE_DIR "/resources/velmorascope-mime.xml"));
  EXPECT_EQ(testing::ReadFile(data + "icons/hicolor/48x48/apps/velmorascope.png"),
            testing::ReadFile(VELMORA_SOURCE_DIR "/resources/icons/velmorascope.png"));
  EXPECT_EQ(ReadProfileString(MimeApps(), "Default Applications", "video/x-mjpeg"),
            "velmorascope.desktop;mpv.desktop;")
      << "ours first, the other program's kept";
  // Where xdg-mime is installed, it must report our entry as the default, with up to 10 s allowed
  // for the query.
  if (!QStandardPaths::findExecutable("xdg-mime").isEmpty()) {
    QProcess query;
    query.start("xdg-mime", {"query", "default", "video/x-mjpeg"});
    ASSERT_TRUE(query.waitForFinished(10000));
    EXPECT_EQ(query.readAllStandardOutput().trimmed(), "velmorascope.desktop");
  }

  ChooseInDialog(*window, false);
  EXPECT_FALSE(std::filesystem::exists(DesktopEntry()));
  EXPECT_FALSE(std::filesystem::exists(data + "mime/packages/velmorascope.xml"));
  EXPECT_FALSE(std::filesystem::exists(data + "icons/hicolor/48x48/apps/velmorascope.png"));
  EXPECT_EQ(ReadProfileString(MimeApps(), "Default Applications", "video/x-mjpeg"), "mpv.desktop;")
      << "only ours removed";
  EXPECT_EQ(ReadProfileString(MimeApps(), "Default Applications", "video/mp4"), "vlc.desktop;");

  // With ours the only default, unregistering removes the value.
  ChooseInDialog(*window, true);
  // Our entry is made the only default, so unregistering leaves the list empty.
  WriteProfileString(MimeApps(), "Default Applications", "video/x-mjpeg", "velmorascope.desktop;");
  ChooseInDialog(*window, false);
  // The key itself is gone, not left with an empty value.
  EXPECT_FALSE(ReadProfileString(MimeApps(), "Default Applications", "video/x-mjpeg"));
}

// The path goes in double quotes, and any quote, dollar, backtick or backslash gets a backslash.
// The whole string is then escaped again, doubling each backslash, and % becomes %%. So one
// backslash in a path ends up as four in the value.
TEST(DesktopEntry, TheExecLineQuotesAndEscapesAsTheDesktopEntryRulesSay) {
  const std::vector<std::pair<std::string, std::string>> table = {
      {"/opt/My Apps/velmorascope", "\"/opt/My Apps/velmorascope\" %f"},
      {"/opt/say\"hi\"/v", "\"/opt/say\\\\\"hi\\\\\"/v\" %f"},
      {"/opt/$HOME/v", "\"/opt/\\\\$HOME/v\" %f"},
      {"/opt/back`tick/v", "\"/opt/back\\\\`tick/v\" %f"},
      {"/opt/back\\slash/v", "\"/opt/back\\\\\\\\slash/v\" %f"},
      {"/opt/100%/v", "\"/opt/100%%/v\" %f"},
  };
  for (const auto& [program, exec] : table) EXPECT_EQ(DesktopExecValue(program), exec) << program;
}

TEST_F(AssociationsTest, AProgramPathOfAwkwardCharactersMakesAValidEntry) {
  // This path holds every character that needs escaping, and is set before Start so the window
  // uses it.
  program_path_ = "/opt/a \"b\" `c` $d \\e 100%/velmorascope";
  auto window = Start();
  ChooseInDialog(*window, true);
  // Skipped only after registering, when the validator is not installed.
  if (QStandardPaths::findExecutable("desktop-file-validate").isEmpty()) GTEST_SKIP();
  QProcess validate;
  validate.start("desktop-file-validate", {Q(DesktopEntry())});
  ASSERT_TRUE(validate.waitForFinished(10000));
  EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
}

// Stub tools on PATH record their PID and then sleep for 600 s. Registering must finish while they
// are still running.
TEST_F(AssociationsTest, TheDesktopsToolsAreStartedAndNotWaitedFor) {
  // A database tool that never ends on its own.
  const std::string bin = dir_.File("bin");
  std::filesystem::create_directories(bin);
  const std::string marks = dir_.File("started");
  for (const char* tool : {"update-desktop-database", "update-mime-database"}) {
    // $$ is the shell's PID, and exec keeps that PID for sleep, so the recorded PID belongs to the
    // process still running.
    const std::string script = "#!/bin/sh\necho $$ >> '" + marks + "'\nexec sleep 600\n";
    testing::WriteFile(bin + "/" + tool, testing::ByteVector(script.begin(), script.end()));
    std::filesystem::permissions(bin + "/" + tool, std::filesystem::perms::owner_all);
  }
  testing::ScopedEnv path;
  path.Set("PATH", bin + ":" + std::getenv("PATH"));
  auto window = Start();
  ChooseInDialog(*window, true);
  EXPECT_TRUE(Registered()) << "registering went on without them";
  std::vector<int> started;
  // Polls every 10 ms, up to 500 times (5 s), until two PIDs have been recorded.
  for (int wait = 0; wait < 500 && started.size() < 2; ++wait) {
    QThread::msleep(10);
    const auto bytes = testing::ReadFile(marks);
    started.clear();
    std::istringstream lines(std::string(bytes.begin(), bytes.end()));
    for (int pid = 0; lines >> pid;) started.push_back(pid);
  }
  ASSERT_EQ(started.size(), 2u) << "both tools started";
  for (int pid : started) {
    // Signal 0 only tests that the process exists; SIGKILL then ends it so no sleeper outlives the
    // test.
    EXPECT_EQ(::kill(pid, 0), 0) << "still running: nobody waited for it";
    ::kill(pid, SIGKILL);
  }
}

TEST_F(AssociationsTest, AReadableRegistrationCountsWithoutTheLock) {
  auto window = Start();
  ChooseInDialog(*window, true);
  // The window is dropped so the next Start builds a new one, as on a new run of the program.
  window.reset();
  // The data folder takes no new files: no lock can be made.
  std::filesystem::remove(Hive() + ".lock");
  std::filesystem::create_directory(Hive() + ".lock");
  dialogs_.modal_windows.clear();
  window = Start();
  dialogs_.on_modal = [](QDialog&) { ADD_FAILURE() << "prompted though registered"; };
  ShowActive(*window);
  // The hive still reads without the lock, so the registration counts and no prompt opens.
  EXPECT_TRUE(dialogs_.modal_windows.empty());
}

}  // namespace
}  // namespace velmora
