/*
 * Reads and writes the camera memory as UTF-8 "key=value" lines, in a file named after the
 * settings file. Parsing and formatting are kept apart from file access: LoadCameraMemory reads
 * the bytes and hands them to ParseCameraMemory, and SaveCameraMemory writes what
 * FormatCameraMemory builds. RememberCamera changes only the in-memory list, so the change lasts
 * only if a save follows it.
 */
#include "app/camera_memory.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "platform/whole_file.h"

namespace velmora {
namespace {

// The limit handed to ReadWholeFile: 1 << 20 bytes, that is 1 MiB.
constexpr std::size_t kLargestFile = 1 << 20;

}  // namespace

CameraMemory ParseCameraMemory(const QString& text) {
  CameraMemory memory;
  for (const QString& line : text.split('\n')) {
    const qsizetype equals = line.indexOf('=');
    // A line without '=' gives -1 and one starting with '=' gives 0. Both are skipped, so a key is
    // never empty.
    if (equals <= 0) continue;
    const QString key = line.left(equals).trimmed();
    const QString value = line.mid(equals + 1).trimmed();
    // Addresses are kept in file order, without empties or repeats. Once kRecentCount are held,
    // later camera lines are ignored.
    if (key == "camera" && !value.isEmpty() && memory.recent.size() < CameraMemory::kRecentCount &&
        !memory.recent.contains(value)) {
      memory.recent.append(value);
    } else if (key == "trust") {
      // "<fingerprint> <address>": a fingerprint holds no space.
      const qsizetype space = value.indexOf(' ');
      if (space > 0) memory.trusted[value.mid(space + 1).trimmed()] = value.left(space);
    } else if (key == "recording-folder") {
      memory.recording_folder = value;
    } else if (key == "spool-cap-mib") {
      bool ok = false;
      const qlonglong mib = value.toLongLong(&ok);
      // The file holds mebibytes and the field holds bytes, so "512" becomes 512 << 20 =
      // 536870912. The 1 << 30 ceiling keeps the shift within 64 bits. A bad value leaves the
      // default.
      if (ok && mib > 0 && mib <= (qlonglong{1} << 30)) memory.spool_cap = mib << 20;
    }
  }
  return memory;
}

QString FormatCameraMemory(const CameraMemory& memory) {
  QString text = "# The cameras Velmorascope opened last. No logins are kept here.\n";
  if (!memory.recording_folder.isEmpty()) {
    text += "recording-folder=" + memory.recording_folder + "\n";
  }
  // The default is left out, so a file saved with it carries no spool key. A cap of 2 << 30 bytes
  // is written as 2048.
  if (memory.spool_cap != CameraMemory::kDefaultSpoolCap) {
    text += QString("spool-cap-mib=%1\n").arg(memory.spool_cap >> 20);
  }
  for (const QString& address : memory.recent) text += "camera=" + address + "\n";
  // The map yields its entries in address order, so trust lines are written sorted by address.
  for (const auto& [address, fingerprint] : memory.trusted) {
    text += "trust=" + fingerprint + " " + address + "\n";
  }
  return text;
}

void RememberCamera(CameraMemory& memory, const QString& address) {
  // Removing first moves an address that is already present to the front, instead of listing it
  // twice.
  memory.recent.removeAll(address);
  memory.recent.prepend(address);
  while (memory.recent.size() > CameraMemory::kRecentCount) memory.recent.removeLast();
}

QString CameraMemoryFile(const QString& settings_file) {
  const QFileInfo settings(settings_file);
  // "/cfg/app.conf" gives "/cfg/app-cameras.ini", and "/cfg/app.x.conf" gives
  // "/cfg/app.x-cameras.ini".
  return settings.path() + "/" + settings.completeBaseName() + "-cameras.ini";
}

std::optional<CameraMemory> LoadCameraMemory(const QString& file) {
  const FileContent content = ReadWholeFile(QFile::encodeName(file).toStdString(), kLargestFile);
  // A missing file is a first run, not an error.
  if (content.error == ENOENT) return CameraMemory{};
  // nullopt lets the caller tell an unreadable file from an empty one.
  if (!content.ok()) return std::nullopt;
  return ParseCameraMemory(QString::fromUtf8(content.bytes));
}

void SaveCameraMemory(const QString& file, const CameraMemory& memory) {
  WriteWholeFile(QFile::encodeName(file).toStdString(),
                 FormatCameraMemory(memory).toUtf8().toStdString());
}

}  // namespace velmora
