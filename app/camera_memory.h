#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <optional>

namespace velmora {

// What the window remembers of cameras, in a file of its own beside the
// settings file: the addresses opened last (never with a login or a
// token), the certificates a person trusted for an address, and the folder
// recordings go to. The settings file keeps only its own keys.
struct CameraMemory {
  static constexpr int kRecentCount = 8;
  static constexpr std::int64_t kDefaultSpoolCap = std::int64_t{1} << 30;

  QStringList recent;                         // newest first
  std::map<QString, QString> trusted;         // address -> SHA-256 fingerprint
  QString recording_folder;                   // empty: not chosen yet
  std::int64_t spool_cap = kDefaultSpoolCap;  // bytes kept to step back through
};

// The file's lines, "key=value"; lines it does not know are dropped.
CameraMemory ParseCameraMemory(const QString& text);
QString FormatCameraMemory(const CameraMemory& memory);

// Puts `address` first among the recent ones, once, keeping kRecentCount.
void RememberCamera(CameraMemory& memory, const QString& address);

// The file beside the settings file `settings_file`.
QString CameraMemoryFile(const QString& settings_file);

// What the file holds; an absent file is an empty memory. Nothing when the
// file is there but cannot be read: it is then never written over.
std::optional<CameraMemory> LoadCameraMemory(const QString& file);
// Throws FileWriteError.
void SaveCameraMemory(const QString& file, const CameraMemory& memory);

}  // namespace velmora
