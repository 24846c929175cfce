#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/seekable_stream.h"

namespace velmora {

class FileOpenError : public std::runtime_error {
 public:
  FileOpenError(std::string path, int error_number);

  const std::string& path() const { return path_; }
  int error_number() const { return error_number_; }

 private:
  std::string path_;
  int error_number_;
};

// Opens an existing regular file for reading only; other programs keep
// reading and writing it. Throws FileOpenError with the system's errno:
// EISDIR for a folder, EINVAL for a pipe, device or socket, never waiting.
std::unique_ptr<SeekableStream> OpenReadOnlyFile(const std::string& path);

// True when path names an existing regular file.
bool FileExists(const std::string& path);

// True when both paths name one existing file, through links or other
// names for it.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace velmora
