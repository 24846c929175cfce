#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include "app/main_window.h"
#include "fake_clock.h"
#include "jpeg_fixtures.h"
#include "qt_printers.h"
#include "scripted_dialogs.h"
#include "temp_dir.h"

namespace velmora::testing {

inline QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// Drives a real main window offscreen, with dialogs answered by script and
// time moved by hand.
class FormTest : public ::testing::Test {
 protected:
  // Each test has a home of its own, so settings never leak between tests.
  FormTest() {
    std::filesystem::create_directories(dir_.path() / "home");
    qputenv("HOME", dir_.File("home").c_str());
    qputenv("XDG_CONFIG_HOME", dir_.File("home/.config").c_str());
    qputenv("XDG_DATA_HOME", dir_.File("home/.local/share").c_str());
  }
  std::string SettingsFilePath() const {
    return dir_.File("home/.config/Ostrevane/Settings/Velmorascope.ini");
  }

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

  std::unique_ptr<TForm1> Start(const QStringList& extra = {}) {
    return TForm1::Create(QStringList{"velmorascope"} + extra);
  }

  // Paints the window offscreen, as a person would see it.
  static QImage Screen(TForm1& form) {
    form.show();
    QCoreApplication::processEvents();
    return form.grab().toImage();
  }

  TempDir dir_;
  FakeClock clock_;
  ScriptedDialogs dialogs_;
};

}  // namespace velmora::testing
