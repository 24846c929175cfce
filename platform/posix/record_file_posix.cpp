#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/posix/file_places.h"
#include "platform/record_file.h"

namespace velmora {

std::unique_ptr<RecordFile> RecordFile::Create(const std::string& path, bool replace) {
  const std::optional<std::string> place = FollowLinks(path);
  if (!place) return nullptr;
  struct stat existing {};
  const bool exists = ::stat(place->c_str(), &existing) == 0;
  if (exists) {
    if (!replace) {
      errno = EEXIST;
      return nullptr;
    }
    if (!S_ISREG(existing.st_mode)) {
      errno = S_ISDIR(existing.st_mode) ? EISDIR : EINVAL;
      return nullptr;
    }
    if (!MayReplace(*place, existing)) {
      errno = EACCES;
      return nullptr;
    }
  }
  std::string temp_path;
  const int fd = CreatePartBeside(*place, temp_path);
  if (fd < 0) return nullptr;
  ::fchmod(fd, exists ? existing.st_mode & 07777 : NewFileMode());
  return std::unique_ptr<RecordFile>(new RecordFile(fd, *place, temp_path, replace));
}

RecordFile::RecordFile(int fd, std::string place, std::string temp_path, bool replace)
    : fd_(fd), place_(std::move(place)), temp_path_(std::move(temp_path)), replace_(replace) {}

RecordFile::~RecordFile() {
  ::close(fd_);
  // Without a record the file it was to replace stays as it was.
  if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
}

bool RecordFile::Forget(std::int64_t end) {
  return ::fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0,
                     static_cast<off_t>(std::min(end, size_))) == 0;
}

bool RecordFile::Append(std::span<const std::uint8_t> record) {
  if (error_ != 0) return false;
  std::size_t done = 0;
  while (done < record.size()) {
    const ssize_t n = ::pwrite(fd_, record.data() + done, record.size() - done,
                               static_cast<off_t>(size_ + static_cast<std::int64_t>(done)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n == 0 ? ENOSPC : errno;
      // A record written only in some bytes is no record: the file ends with
      // the last whole one. Should even that be refused, those bytes stay
      // past Bytes().
      if (::ftruncate(fd_, static_cast<off_t>(size_)) != 0) {
      }
      errno = error_;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  size_ += static_cast<std::int64_t>(record.size());
  ++records_;
  if (!temp_path_.empty()) {
    // A file that came to the place meanwhile is not replaced unasked.
    const unsigned flags = replace_ ? 0 : RENAME_NOREPLACE;
    if (::renameat2(AT_FDCWD, temp_path_.c_str(), AT_FDCWD, place_.c_str(), flags) != 0) {
      error_ = errno;
      return false;
    }
    temp_path_.clear();
  }
  return true;
}

}  // namespace velmora
