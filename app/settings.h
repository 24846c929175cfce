#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <variant>

namespace velmora {

// The settings of one user, as the settings file keeps them. Their keys,
// defaults and ranges are declared once, in SettingKeys().
struct Settings {
  int frame_delay = 0;
  bool show_compression_options = false;
  bool beep_when_complete = false;
  std::int32_t frames_per_second = 0;  // as stored: no range check
  QString tutorial_address;
  int scan_window = 0;  // bytes in each window the steps read
};

// One key of the settings file: its section and name, the field it fills
// (and so its type), its default, its range and what a number outside it
// means, and whether a close writes it back. A key a close does not write
// stays in the file as it was read.
struct SettingKey {
  enum class Outside { kNearerEnd, kDefault };
  const char* section;
  const char* name;
  std::variant<int Settings::*, bool Settings::*, QString Settings::*> field;
  std::variant<int, bool, QString (*)()> fallback;
  std::optional<std::pair<int, int>> range;
  bool written;
  Outside outside = Outside::kNearerEnd;
};

// The keys in the order a close writes them: "Frames", "VidOpts", "Beep",
// "FPS", then "YouTube" and "ScanWindow", which are read but never written.
std::span<const SettingKey> SettingKeys();

// Every key at its default.
Settings DefaultSettings();

// The settings folder, made when missing, and the settings file in it.
struct SettingsPlace {
  QString root;  // the config folder + "/Ostrevane"
  QString file;  // root + "/Settings/Velmorascope.ini"
};

// Makes the folders, and makes the root the process's current directory.
SettingsPlace PrepareSettingsPlace();

// What the file holds: an absent file, key or unreadable value gives the
// key's default; a number outside its range is brought to the nearer end.
// Never creates the file.
Settings LoadSettings(const QString& file);

// Writes the written keys, in order, keeping every other line of the file.
// Throws "Unable to write to <file>"; the keys after the failing one are not
// written.
void SaveSettings(const QString& file, const Settings& settings);

// The tutorial page that ships beside the program, so that it is there for
// every user, online or not.
QString DefaultTutorialAddress();

}  // namespace velmora
