// The settings file and the close request.
#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <chrono>
#include <thread>

#include "app/error_box.h"
#include "app/main_window.h"
#include "app/widgets/spin_edit.h"
#include "platform/ini_file.h"
#include "platform/shell_folders.h"

namespace velmora {
namespace {

constexpr char kSection[] = "Player";
constexpr int kDefaultFrameDelay = 100;

std::string Local(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

// The tutorial page ships beside the program, so it is there for every
// user, online or not.
QString DefaultTutorialUrl() {
  return QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + "/tutorial/index.html")
      .toString();
}

}  // namespace

void TForm1::LoadSettings() {
  SettingsRoot = QFile::decodeName(SpecialFolderPath(kApplicationDataFolder).c_str());
  QDir::setCurrent(SettingsRoot);
  SettingsRoot += "/Ostrevane";
  // Unlike a Windows profile's application-data folder, the XDG one may not
  // exist yet for a new user: make it too, or no setting could ever be saved.
  if (!QDir(SettingsRoot).exists()) QDir().mkpath(SettingsRoot);
  QDir::setCurrent(SettingsRoot);
  QDir().mkdir("Settings");
  SettingsFile = SettingsRoot + "/Settings/Velmorascope.ini";

  const IniFile ini(Local(SettingsFile));
  spFrames->setValue(std::clamp(ini.ReadInteger(kSection, "Frames", kDefaultFrameDelay),
                                spFrames->minimum(), spFrames->maximum()));
  mnuVidOpts->setChecked(ini.ReadBool(kSection, "VidOpts", true));
  mnuBeep->setChecked(ini.ReadBool(kSection, "Beep", false));
  AviFps = ini.ReadInteger(kSection, "FPS", 1);
  TutorialUrl =
      QString::fromStdString(ini.ReadString(kSection, "YouTube", Local(DefaultTutorialUrl())));
}

void TForm1::SaveSettings() {
  const IniFile ini(Local(SettingsFile));
  ini.WriteInteger(kSection, "Frames", spFrames->TypedValue());
  ini.WriteBool(kSection, "VidOpts", mnuVidOpts->isChecked());
  ini.WriteBool(kSection, "Beep", mnuBeep->isChecked());
  ini.WriteInteger(kSection, "FPS", AviFps);
}

void TForm1::FormCloseQuery(bool& CanClose) {
  if (Exporting) {
    const bool yes = CurrentDialogs().Confirm(
        this, "A file is being exported as AVI.\n\rDo you really want to close Velmorascope?",
        frameGeometry().topLeft() + QPoint(50, 100));
    if (!yes) {
      CanClose = false;
      return;
    }
    StopRequested = true;
    ExportCancelled = true;
    // The export loop acts on the flags once this handler has returned.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  SaveSettings();
  if (!Exporting) Movie.MovieStream.reset();
}

void TForm1::closeEvent(QCloseEvent* event) {
  bool can_close = true;
  try {
    FormCloseQuery(can_close);
  } catch (const std::exception& error) {
    ShowDefaultError(error);
    can_close = false;
  }
  if (can_close) {
    event->accept();
  } else {
    event->ignore();
  }
}

}  // namespace velmora
