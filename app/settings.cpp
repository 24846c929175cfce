/*
 * Declares every settings key once, in kKeys, and builds defaults, loading and saving from that
 * table. Each key's field is a pointer to a Settings member held in a variant. std::visit recovers
 * the field's type, and Fallback turns the stored default into it, calling a function for text
 * defaults. PrepareSettingsPlace gives the file path and changes the process's current directory
 * on the way.
 */
#include "app/settings.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <algorithm>

#include "movie/frame_scanner.h"
#include "movie/player/player.h"
#include "platform/ini_file.h"
#include "platform/program_path.h"
#include "platform/shell_folders.h"

namespace velmora {
namespace {

// Frames defaults to 100 within the player's delay bounds, and FPS has no range. ScanWindow is the
// only key whose out-of-range value falls back to its default instead of being clamped. YouTube
// and ScanWindow have written set to false.
const SettingKey kKeys[] = {
    {"Player", "Frames", &Settings::frame_delay, 100,
     std::pair{Player::kShortestDelay, Player::kLongestDelay}, true},
    {"Player", "VidOpts", &Settings::show_compression_options, true, std::nullopt, true},
    {"Player", "Beep", &Settings::beep_when_complete, false, std::nullopt, true},
    {"Player", "FPS", &Settings::frames_per_second, 1, std::nullopt, true},
    {"Player", "YouTube", &Settings::tutorial_address, &DefaultTutorialAddress, std::nullopt,
     false},
    // Opt-in: without it every window is the scanner's own.
    {"Player", "ScanWindow", &Settings::scan_window, static_cast<int>(ScanWindowSize),
     std::pair{static_cast<int>(ScanWindowSize), static_cast<int>(kLargestScanWindow)}, false,
     SettingKey::Outside::kDefault},
};

std::string Local(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

// A key's default, as its field's type.
template <typename T>
T Fallback(const SettingKey& key) {
  if constexpr (std::is_same_v<T, QString>) {
    // A text default is held as a function and called on each use; other types are read straight
    // from the variant, and std::get throws if it holds a different type.
    return std::get<QString (*)()>(key.fallback)();
  } else {
    return std::get<T>(key.fallback);
  }
}

}  // namespace

std::span<const SettingKey> SettingKeys() {
  return kKeys;
}

QString DefaultTutorialAddress() {
  return QUrl::fromLocalFile(QFile::decodeName(ProgramDataFolder().c_str()) +
                             "/velmorascope/tutorial/index.html")
      .toString();
}

Settings DefaultSettings() {
  Settings settings;
  for (const SettingKey& key : kKeys) {
    std::visit(
        [&](auto field) {
          using T = std::remove_reference_t<decltype(settings.*field)>;
          settings.*field = Fallback<T>(key);
        },
        key.field);
  }
  return settings;
}

SettingsPlace PrepareSettingsPlace() {
  const QString config = QFile::decodeName(ConfigFolder().c_str());
  // The order matters: the relative mkdir("Settings") below works only because the current
  // directory has been moved to the root first.
  QDir::setCurrent(config);
  SettingsPlace place{config + "/Ostrevane", {}};
  // A new user may have no config folder yet: make it too, or no setting
  // could ever be saved.
  if (!QDir(place.root).exists()) QDir().mkpath(place.root);
  QDir::setCurrent(place.root);
  // QDir::mkdir returns false when the folder already exists; the result is not checked.
  QDir().mkdir("Settings");
  place.file = place.root + "/Settings/Velmorascope.ini";
  return place;
}

Settings LoadSettings(const QString& file) {
  const IniFile ini(Local(file));
  Settings settings;
  for (const SettingKey& key : kKeys) {
    std::visit(
        [&](auto field) {
          using T = std::remove_reference_t<decltype(settings.*field)>;
          const T fallback = Fallback<T>(key);
          if constexpr (std::is_same_v<T, int>) {
            const int value = ini.ReadInteger(key.section, key.name, fallback);
            // Example: a Frames value above Player::kLongestDelay is clamped to kLongestDelay,
            // while a ScanWindow value below ScanWindowSize is replaced by the default
            // ScanWindowSize.
            const bool inside =
                !key.range || (value >= key.range->first && value <= key.range->second);
            if (inside) {
              settings.*field = value;
            } else if (key.outside == SettingKey::Outside::kDefault) {
              settings.*field = fallback;
            } else {
              settings.*field = std::clamp(value, key.range->first, key.range->second);
            }
          } else if constexpr (std::is_same_v<T, bool>) {
            settings.*field = ini.ReadBool(key.section, key.name, fallback);
          } else {
            // The default goes in as local 8-bit bytes, and fromStdString reads the result as
            // UTF-8.
            settings.*field =
                QString::fromStdString(ini.ReadString(key.section, key.name, Local(fallback)));
          }
        },
        key.field);
  }
  return settings;
}

void SaveSettings(const QString& file, const Settings& settings) {
  const IniFile ini(Local(file));
  for (const SettingKey& key : kKeys) {
    // Unwritten keys are skipped before their type is looked at.
    if (!key.written) continue;
    std::visit(
        [&](auto field) {
          using T = std::remove_reference_t<decltype(settings.*field)>;
          // `settings` is const here, so T carries const. A QString field matches neither branch
          // and is skipped.
          if constexpr (std::is_same_v<T, const int>) {
            ini.WriteInteger(key.section, key.name, settings.*field);
          } else if constexpr (std::is_same_v<T, const bool>) {
            ini.WriteBool(key.section, key.name, settings.*field);
          }  // the one text, the tutorial's address, is read only
        },
        key.field);
  }
}

}  // namespace velmora
