#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>

namespace velmora {

// What reading a whole file gave: its bytes, or the system's errno of the
// failing call (ENOENT when there is no such file).
struct FileContent {
  std::string bytes;
  int error = 0;

  bool ok() const { return error == 0; }
};

// Reads the whole of a regular file; anything else is refused without
// waiting (EISDIR for a folder, EINVAL for a pipe, device or socket), and a
// file larger than `max_bytes` is not read (EFBIG). Never throws.
FileContent ReadWholeFile(const std::string& path,
                          std::size_t max_bytes = std::numeric_limits<std::size_t>::max());

class FileWriteError : public std::runtime_error {
 public:
  enum class Stage { kCreate, kWrite };
  FileWriteError(Stage stage, std::string path, int error_number);

  Stage stage() const { return stage_; }
  const std::string& path() const { return path_; }
  int error_number() const { return error_number_; }

 private:
  Stage stage_;
  std::string path_;
  int error_number_;
};

// Creates or replaces the file with exactly these bytes. It is written
// beside its place and renamed over it, so a write the disk cannot complete
// leaves the old file, or no file, and never part of the new one. A link is
// followed and the file it ends at replaced; that file keeps its mode. A
// place that is no regular file (a folder, a pipe, a device), or a file the
// user may not write, is refused as a file that cannot be created. A file
// in a folder where nothing can be made is written over in place, its room
// taken before its bytes change. Throws FileWriteError with the errno.
enum class Durability {
  kSynced,  // on the disk before it takes its place
  kLater,   // whole when it takes its place; on the disk by the caller's FlushFolder
};
void WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes,
                    Durability durability = Durability::kSynced);
// Puts what was written into the folder's file system on the disk, for
// files written Durability::kLater: one wait for a set of them. False, with
// errno, when it could not.
bool FlushFolder(const std::string& folder);

// Whether a write to `path` is refused for a link on its way that another
// user planted in a sticky folder open to all (/tmp): such links are never
// followed, as the kernel's protected-links rule has it.
bool PlantedLinkOnTheWay(const std::string& path);
void WriteWholeFile(const std::string& path, std::string_view text);

}  // namespace velmora
