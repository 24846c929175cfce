#include "shell/associations_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include "../app/form_fixture.h"
#include "platform/associations.h"
#include "platform/profile_file.h"
#include "platform/registry.h"

namespace velmora {
namespace {

using testing::Q;

constexpr char kProgram[] = "/opt/My Apps/velmorascope";

class AssociationsTest : public testing::FormTest {
 protected:
  AssociationsTest() {
    dialog_.ProgramPath = kProgram;
    Form3 = &dialog_;
  }
  ~AssociationsTest() override { Form3 = nullptr; }

  std::string Hive() const { return dir_.File("home/.local/share/Ostrevane/hkcu.reg"); }
  std::string HiveText() const {
    const auto bytes = testing::ReadFile(Hive());
    return std::string(bytes.begin(), bytes.end());
  }
  std::string DesktopEntry() const {
    return dir_.File("home/.local/share/applications/velmorascope.desktop");
  }
  std::string MimeApps() const { return dir_.File("home/.config/mimeapps.list"); }

  // Opens the dialog from the File menu, sets the box and presses OK.
  void ChooseInDialog(TForm1& form, bool set) {
    dialogs_.on_modal = [set](QDialog& dialog) {
      auto& form3 = static_cast<TForm3&>(dialog);
      form3.cbSet->setChecked(set);
      QTest::mouseClick(form3.btnOK, Qt::LeftButton);
    };
    form.mnuSetAssoc->trigger();
  }

  TForm3 dialog_;
};

TEST_F(AssociationsTest, RegisteringWritesTheClassTheExtensionsAndTheCommand) {
  auto form = Start();
  ChooseInDialog(*form, true);
  EXPECT_FALSE(dialog_.isVisible());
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
  ASSERT_EQ(dialogs_.modal_windows.size(), 1u);
  EXPECT_EQ(dialogs_.modal_windows[0].second, form->frameGeometry().topLeft() + QPoint(80, 50));
}

TEST_F(AssociationsTest, TheBoxShowsTheStateAndOkWithoutAChangeChangesNothing) {
  auto form = Start();
  ChooseInDialog(*form, true);
  {
    RegistryAccessor registry;  // as if the program had been moved since
    registry.WriteString("Software\\Classes\\Quorvane\\shell\\open\\command", "",
                         "/old/place \"%1\"");
  }
  bool ticked_on_show = false;
  dialogs_.on_modal = [&](QDialog&) {
    ticked_on_show = dialog_.cbSet->isChecked();
    QTest::mouseClick(dialog_.btnOK, Qt::LeftButton);
  };
  form->mnuSetAssoc->trigger();
  EXPECT_TRUE(ticked_on_show);
  EXPECT_EQ(RegistryAccessor().ReadString("Software\\Classes\\Quorvane\\shell\\open\\command", ""),
            "/old/place \"%1\"");
}

TEST_F(AssociationsTest, UnregisteringDeletesTheExtensionKeysWholeAndKeepsUserChoice) {
  auto form = Start();
  ChooseInDialog(*form, true);
  {
    RegistryAccessor registry;
    registry.CreateKey("Software\\Classes\\.mjpg\\OpenWithProgids");
    registry.WriteString("Software\\Classes\\.mjpg\\OpenWithProgids", "Other.App", "");
    registry.WriteString("Software\\Classes\\.mjpeg", "Content Type", "video/x-mjpeg");
  }
  ChooseInDialog(*form, false);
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

TEST_F(AssociationsTest, OkUntickedWhileUnregisteredTouchesNothing) {
  // A leftover desktop entry: a notification would remove it.
  std::filesystem::create_directories(std::filesystem::path(DesktopEntry()).parent_path());
  testing::WriteFile(DesktopEntry(), {'x'});
  auto form = Start();
  ChooseInDialog(*form, false);
  EXPECT_TRUE(std::filesystem::exists(DesktopEntry()));
  EXPECT_FALSE(std::filesystem::exists(Hive()));
}

TEST_F(AssociationsTest, AValueThatCannotBeWrittenIsReportedAndTheDialogStaysOpen) {
  std::filesystem::create_directories(Hive());  // the hive cannot be saved
  auto form = Start();
  bool open_after_ok = false;
  dialogs_.on_modal = [&](QDialog&) {
    dialog_.cbSet->setChecked(true);
    QTest::mouseClick(dialog_.btnOK, Qt::LeftButton);
    open_after_ok = dialog_.isVisible();
  };
  form->mnuSetAssoc->trigger();
  EXPECT_TRUE(open_after_ok);
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].text, "Failed to set data for ''") << "a quote needs no full stop";
  EXPECT_FALSE(std::filesystem::exists(DesktopEntry())) << "no notification after a failure";
}

TEST_F(AssociationsTest, ADamagedHiveCountsAsUnregistered) {
  std::filesystem::create_directories(std::filesystem::path(Hive()).parent_path());
  testing::WriteFile(Hive(), {'?', '?'});
  auto form = Start();
  bool ticked = true;
  dialogs_.on_modal = [&](QDialog&) {
    ticked = dialog_.cbSet->isChecked();
    dialog_.cbSet->setChecked(true);
    QTest::mouseClick(dialog_.btnOK, Qt::LeftButton);
  };
  form->mnuSetAssoc->trigger();
  EXPECT_FALSE(ticked);
  EXPECT_TRUE(ClassKeyExists());
  EXPECT_EQ(testing::ReadFile(Hive() + ".damaged"), (testing::ByteVector{'?', '?'}));
}

TEST_F(AssociationsTest, TheFirstRunPromptShowsOnceWithTheBoxUnticked) {
  auto form = Start();
  int shown = 0;
  bool ticked = true;
  dialogs_.on_modal = [&](QDialog&) {
    ++shown;
    ticked = dialog_.cbSet->isChecked();
    QTest::mouseClick(dialog_.btnOK, Qt::LeftButton);
  };
  form->show();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  QCoreApplication::processEvents();
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(ticked);
  EXPECT_FALSE(ClassKeyExists()) << "OK with the box unticked registers nothing";

  QWidget other;
  other.show();
  other.activateWindow();
  (void)QTest::qWaitForWindowActive(&other);
  form->activateWindow();
  (void)QTest::qWaitForWindowActive(form.get());
  QCoreApplication::processEvents();
  EXPECT_EQ(shown, 1) << "at most once per run";
}

TEST_F(AssociationsTest, NoPromptOnceTheSettingsFileExists) {
  std::filesystem::create_directories(std::filesystem::path(SettingsFilePath()).parent_path());
  testing::WriteFile(SettingsFilePath(), {'[', 'P', ']'});
  auto form = Start();
  dialogs_.on_modal = [](QDialog&) { ADD_FAILURE() << "prompted"; };
  form->show();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  QCoreApplication::processEvents();
  EXPECT_TRUE(dialogs_.modal_windows.empty());
}

TEST_F(AssociationsTest, TheDesktopFollowsTheRegistration) {
  std::filesystem::create_directories(dir_.File("home/.config"));
  WriteProfileString(MimeApps(), "Default Applications", "video/mp4", "vlc.desktop;");
  WriteProfileString(MimeApps(), "Default Applications", "video/x-mjpeg", "vlc.desktop;");
  auto form = Start();
  ChooseInDialog(*form, true);

  const auto entry = testing::ReadFile(DesktopEntry());
  const std::string entry_text(entry.begin(), entry.end());
  EXPECT_NE(entry_text.find("Exec=\"/opt/My Apps/velmorascope\" %f\n"), std::string::npos)
      << entry_text;
  EXPECT_NE(entry_text.find("MimeType=video/x-mjpeg;\n"), std::string::npos);
  EXPECT_TRUE(
      std::filesystem::exists(dir_.File("home/.local/share/mime/packages/velmorascope.xml")));
  EXPECT_EQ(ReadProfileString(MimeApps(), "Default Applications", "video/x-mjpeg"),
            "velmorascope.desktop;");
  if (!QStandardPaths::findExecutable("xdg-mime").isEmpty()) {
    QProcess query;
    query.start("xdg-mime", {"query", "default", "video/x-mjpeg"});
    ASSERT_TRUE(query.waitForFinished(10000));
    EXPECT_EQ(query.readAllStandardOutput().trimmed(), "velmorascope.desktop");
  }

  ChooseInDialog(*form, false);
  EXPECT_FALSE(std::filesystem::exists(DesktopEntry()));
  EXPECT_FALSE(
      std::filesystem::exists(dir_.File("home/.local/share/mime/packages/velmorascope.xml")));
  EXPECT_FALSE(ReadProfileString(MimeApps(), "Default Applications", "video/x-mjpeg"));
  const auto list = testing::ReadFile(MimeApps());
  EXPECT_EQ(ReadProfileString(MimeApps(), "Default Applications", "video/mp4"), "vlc.desktop;")
      << std::string(list.begin(), list.end());
}

}  // namespace
}  // namespace velmora
