#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/whole_file.h"

namespace velmora {
namespace {

// 0 or the errno of the first failing write.
int WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

mode_t CreationMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Devices, pipes and links are written in place: renaming over them would
// replace the node itself.
void WriteInPlace(const std::string& path, std::span<const std::uint8_t> bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) throw FileWriteError(FileWriteError::Stage::kCreate, path, errno);
  const int error = WriteAll(fd, bytes);
  ::close(fd);
  if (error != 0) throw FileWriteError(FileWriteError::Stage::kWrite, path, error);
}

}  // namespace

FileWriteError::FileWriteError(Stage stage, std::string path, int error_number)
    : std::runtime_error(path + ": " + std::strerror(error_number)),
      stage_(stage),
      path_(std::move(path)),
      error_number_(error_number) {}

FileContent ReadWholeFile(const std::string& path, std::size_t max_bytes) {
  FileContent result;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    result.error = errno;
    return result;
  }
  char buffer[65536];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) result.error = errno;
    if (n <= 0) break;
    if (result.bytes.size() + static_cast<std::size_t>(n) > max_bytes) {
      result.error = EFBIG;
      break;
    }
    result.bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (!result.ok()) result.bytes.clear();
  return result;
}

void WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  struct stat existing {};
  const bool exists = ::lstat(path.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) {
    if (S_ISDIR(existing.st_mode)) {
      throw FileWriteError(FileWriteError::Stage::kCreate, path, EISDIR);
    }
    WriteInPlace(path, bytes);
    return;
  }

  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) throw FileWriteError(FileWriteError::Stage::kCreate, path, errno);
  ::fchmod(fd, exists ? existing.st_mode & 07777 : CreationMode());
  int error = WriteAll(fd, bytes);
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    throw FileWriteError(FileWriteError::Stage::kWrite, path, error);
  }
}

void WriteWholeFile(const std::string& path, std::string_view text) {
  WriteWholeFile(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

}  // namespace velmora
