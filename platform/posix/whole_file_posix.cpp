#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/file_places.h"
#include "platform/whole_file.h"

namespace velmora {
namespace {

// 0 or the errno of the first failing write.
int WriteAll(int fd, std::span<const std::uint8_t> bytes, off_t at) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::pwrite(fd, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

int NotARegularFile(mode_t mode) {
  return S_ISDIR(mode) ? EISDIR : EINVAL;
}

// A file the user may write in a folder where nothing can be made beside
// it: written over in place, the room taken first, so that a full disk
// leaves it as it was.
void WriteOver(const std::string& place, const std::string& path,
               std::span<const std::uint8_t> bytes) {
  const int fd = ::open(place.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) throw FileWriteError(FileWriteError::Stage::kCreate, path, errno);
  const auto size = static_cast<off_t>(bytes.size());
  int error = size > 0 ? ::posix_fallocate(fd, 0, size) : 0;
  if (error == EOPNOTSUPP || error == EINVAL) error = 0;  // a file system that cannot say
  if (error == 0) error = WriteAll(fd, bytes, 0);
  if (error == 0 && ::ftruncate(fd, size) != 0) error = errno;
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) throw FileWriteError(FileWriteError::Stage::kWrite, path, error);
}

}  // namespace

FileWriteError::FileWriteError(Stage stage, std::string path, int error_number)
    : std::runtime_error(path + ": " + std::strerror(error_number)),
      stage_(stage),
      path_(std::move(path)),
      error_number_(error_number) {}

// Only a regular file is read: a pipe or a device could block or never end.
FileContent ReadWholeFile(const std::string& path, std::size_t max_bytes) {
  FileContent result;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    result.error = errno;
    return result;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    result.error = errno;
  } else if (!S_ISREG(info.st_mode)) {
    result.error = NotARegularFile(info.st_mode);
  } else if (static_cast<std::uint64_t>(info.st_size) > max_bytes) {
    result.error = EFBIG;
  }
  char buffer[65536];
  while (result.ok()) {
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

// Links are followed, and the file they end at is replaced, so the link
// stays a link. The file is written beside its place and renamed over it,
// with the mode of the file it replaces.
void WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes,
                    Durability durability) {
  const std::optional<std::string> place = FollowLinks(path);
  if (!place) throw FileWriteError(FileWriteError::Stage::kCreate, path, errno);
  struct stat existing {};
  const bool exists = ::stat(place->c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) {
    throw FileWriteError(FileWriteError::Stage::kCreate, path, NotARegularFile(existing.st_mode));
  }
  if (exists && !MayReplace(*place, existing)) {
    throw FileWriteError(FileWriteError::Stage::kCreate, path, errno);
  }

  std::string temp;
  const int fd = CreateBeside(*place, temp);
  if (fd < 0) {
    const int error = errno;
    if (exists && (error == EACCES || error == EPERM || error == EROFS)) {
      WriteOver(*place, path, bytes);
      return;
    }
    throw FileWriteError(FileWriteError::Stage::kCreate, path, error);
  }
  int error = ::fchmod(fd, exists ? existing.st_mode & 07777 : NewFileMode()) != 0 ? errno : 0;
  if (error == 0) error = WriteAll(fd, bytes, 0);
  if (error == 0 && durability == Durability::kSynced && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temp.c_str(), place->c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    throw FileWriteError(FileWriteError::Stage::kWrite, path, error);
  }
}

bool PlantedLinkOnTheWay(const std::string& path) {
  return !FollowLinks(path) && errno == EACCES;
}

bool FlushFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool flushed = ::syncfs(fd) == 0;
  const int error = errno;
  ::close(fd);
  errno = error;
  return flushed;
}

void WriteWholeFile(const std::string& path, std::string_view text) {
  WriteWholeFile(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

}  // namespace velmora
