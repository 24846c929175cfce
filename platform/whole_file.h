#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

namespace velmora {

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

// The file's bytes; nothing when it cannot be opened or read (a folder
// cannot). Never throws.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Creates or replaces the file with exactly these bytes. A regular file is
// written beside its place and renamed over it, so a write the disk cannot
// complete leaves the old file, or no file, and never part of the new one.
// Throws FileWriteError with the system's errno.
void WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace velmora
