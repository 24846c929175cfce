#include "app/settings.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <algorithm>

#include "movie/player/player.h"
#include "platform/ini_file.h"
#include "platform/program_path.h"
#include "platform/shell_folders.h"

namespace velmora {
namespace {

constexpr char kSection[] = "Player";

std::string Local(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

}  // namespace

QString DefaultTutorialAddress() {
  return QUrl::fromLocalFile(QFile::decodeName(ProgramDataFolder().c_str()) +
                             "/velmorascope/tutorial/index.html")
      .toString();
}

SettingsPlace PrepareSettingsPlace() {
  const QString config = QFile::decodeName(ConfigFolder().c_str());
  QDir::setCurrent(config);
  SettingsPlace place{config + "/Ostrevane", {}};
  // A new user may have no config folder yet: make it too, or no setting
  // could ever be saved.
  if (!QDir(place.root).exists()) QDir().mkpath(place.root);
  QDir::setCurrent(place.root);
  QDir().mkdir("Settings");
  place.file = place.root + "/Settings/Velmorascope.ini";
  return place;
}

Settings LoadSettings(const QString& file) {
  const IniFile ini(Local(file));
  Settings settings;
  settings.frame_delay = std::clamp(ini.ReadInteger(kSection, "Frames", settings.frame_delay),
                                    Player::kShortestDelay, Player::kLongestDelay);
  ExportOptions& options = settings.export_options;
  options.show_compression_options =
      ini.ReadBool(kSection, "VidOpts", options.show_compression_options);
  options.beep_when_complete = ini.ReadBool(kSection, "Beep", options.beep_when_complete);
  options.frames_per_second = ini.ReadInteger(kSection, "FPS", options.frames_per_second);
  settings.tutorial_address =
      QString::fromStdString(ini.ReadString(kSection, "YouTube", Local(DefaultTutorialAddress())));
  return settings;
}

void SaveSettings(const QString& file, const Settings& settings) {
  const IniFile ini(Local(file));
  ini.WriteInteger(kSection, "Frames", settings.frame_delay);
  ini.WriteBool(kSection, "VidOpts", settings.export_options.show_compression_options);
  ini.WriteBool(kSection, "Beep", settings.export_options.beep_when_complete);
  ini.WriteInteger(kSection, "FPS", settings.export_options.frames_per_second);
}

}  // namespace velmora
