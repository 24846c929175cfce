#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <filesystem>

#include "app/main_window.h"
#include "fake_clock.h"
#include "jpeg_fixtures.h"
#include "movie/player/player.h"
#include "qt_printers.h"
#include "scoped_env.h"
#include "scripted_dialogs.h"
#include "temp_dir.h"

namespace velmora::testing {

inline QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// The control of `window` that carries the role `name`; fails the test when
// there is none.
template <typename T = QWidget>
T& Find(const QObject& window, const char* name) {
  T* found = window.findChild<T*>(name);
  if (found == nullptr) throw std::runtime_error(std::string("the window has no ") + name);
  return *found;
}

// A home of the test's own, so that settings and registrations never leak
// between tests or into the machine's.
class ScopedHome {
 public:
  explicit ScopedHome(const TempDir& dir) : dir_(dir) {
    std::filesystem::create_directories(dir.path() / "home");
    env_.Set("HOME", dir.File("home"))
        .Set("XDG_CONFIG_HOME", dir.File("home/.config"))
        .Set("XDG_DATA_HOME", dir.File("home/.local/share"));
  }
  std::string SettingsFile() const {
    return dir_.File("home/.config/Ostrevane/Settings/Velmorascope.ini");
  }

 private:
  const TempDir& dir_;
  ScopedEnv env_;
};

// Drives a real main window offscreen, with dialogs answered by script and
// time moved by hand.
class WindowTest : public ::testing::Test {
 protected:
  // A window shown in a home without settings offers the file associations
  // once; unless a test answers it itself, the offer is answered OK with
  // the box as it stands, which changes nothing. Any other modal window
  // fails the test unless the test expects it.
  WindowTest() {
    dialogs_.on_modal = [](QDialog& dialog) {
      if (dialog.objectName() != "associationsDialog") {
        ADD_FAILURE() << "unexpected modal window " << dialog.objectName().toStdString();
        return;
      }
      QTest::mouseClick(&Find(dialog, "okButton"), Qt::LeftButton);
    };
  }

  // Shows the window as a person's desktop does, and lets what that sets off
  // (the first-run offer) run.
  static void ShowActive(QWidget& window) {
    window.show();
    window.activateWindow();
    (void)QTest::qWaitForWindowActive(&window);
    QCoreApplication::processEvents();
  }

  std::string SettingsFilePath() const { return home_.SettingsFile(); }

  std::string WriteMovie(const std::string& name, const std::vector<ByteVector>& frames) {
    const std::string path = dir_.File(name);
    WriteFile(path, Join(frames));
    return path;
  }
  std::string WriteColourMovie(const std::string& name, int count = 4) {
    std::vector<ByteVector> frames;
    for (int i = 0; i < count; ++i) frames.push_back(ColourFrame(64, 48, i));
    return WriteMovie(name, frames);
  }

  std::unique_ptr<MainWindow> Start(const QStringList& extra = {}) {
    return std::make_unique<MainWindow>(
        StartOptions{QStringList{"velmorascope"} + extra, program_path_, std::nullopt});
  }

  // Paints the window offscreen, as a person would see it.
  static QImage Screen(QWidget& window) {
    window.show();
    QCoreApplication::processEvents();
    return window.grab().toImage();
  }

  // The program as the file associations register it.
  std::string program_path_ = "/opt/My Apps/velmorascope";
  TempDir dir_;
  ScopedHome home_{dir_};
  FakeClock clock_;
  ScriptedDialogs dialogs_;
};

}  // namespace velmora::testing
