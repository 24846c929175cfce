/*
 * Writes an AVI file into a part file beside its target and renames it into place on Commit, so
 * the target stays untouched until the file is whole. HoldBack keeps an unlinked reserve file of
 * preallocated space. When a write meets a full disk, that reserve is released and the write goes
 * on, so the current frame and the index can still land. g_free_bytes lets tests fake the free
 * space.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/avi_writer.h"
#include "platform/posix/avi_output.h"
#include "platform/posix/file_places.h"

namespace velmora {
namespace {

// What a test says the disk still holds; nothing: the real disk decides.
std::optional<std::int64_t> g_free_bytes;

bool Fits(std::int64_t bytes) {
  return !g_free_bytes || bytes <= *g_free_bytes;
}
void Take(std::int64_t bytes) {
  if (g_free_bytes) *g_free_bytes -= bytes;
}
bool IsDiskFull(int error) {
  return error == ENOSPC || error == EDQUOT;
}

constexpr std::int64_t kHoldBackStep = std::int64_t{1} << 20;
constexpr std::int64_t kWriteBackStep = std::int64_t{8} << 20;

}  // namespace

ScopedAviDiskSpace::ScopedAviDiskSpace(std::int64_t free_bytes) {
  g_free_bytes = free_bytes;
}
ScopedAviDiskSpace::~ScopedAviDiskSpace() {
  g_free_bytes.reset();
}

std::unique_ptr<AviOutput> AviOutput::Create(const std::string& path) {
  const std::optional<std::string> place = FollowLinks(path);
  if (!place) return nullptr;
  struct stat existing {};
  if (::stat(place->c_str(), &existing) == 0) {
    if (!S_ISREG(existing.st_mode)) {
      // A folder gives EISDIR and any other non-regular file gives EINVAL. A missing target is
      // fine.
      errno = S_ISDIR(existing.st_mode) ? EISDIR : EINVAL;
      return nullptr;
    }
    if (!MayReplace(*place, existing)) return nullptr;
  }
  std::string temp;
  const int fd = CreatePartBeside(*place, temp);
  if (fd < 0) return nullptr;
  return std::unique_ptr<AviOutput>(new AviOutput(fd, std::move(temp), *place));
}

AviOutput::AviOutput(int fd, std::string temp_path, std::string place)
    : fd_(fd), temp_path_(std::move(temp_path)), place_(std::move(place)) {}

AviOutput::~AviOutput() {
  GiveUpHeldSpace();
  ::close(fd_);
  // Without a commit the part file is removed, so a failed recording leaves the target as it was.
  if (!committed_) ::unlink(temp_path_.c_str());
}

bool AviOutput::Failed() {
  // Only the first error is kept, and the call still returns false.
  if (error_ == 0) error_ = errno;
  return false;
}

bool AviOutput::WriteFailed() {
  write_failed_ = true;
  return Failed();
}

bool AviOutput::GrowBy(std::int64_t bytes, int fd, std::int64_t at) {
  if (!Fits(bytes)) {
    errno = ENOSPC;
    return false;
  }
  if (fd >= 0) {
    // posix_fallocate covers 0 to at+bytes, so the reserve file reaches its new total. It returns
    // its error rather than setting errno.
    const int error = ::posix_fallocate(fd, 0, static_cast<off_t>(at + bytes));
    if (error != 0) {
      errno = error;
      return false;
    }
  }
  Take(bytes);
  return true;
}

void AviOutput::GiveUpHeldSpace() {
  if (held_fd_ < 0) return;
  ::close(held_fd_);  // the file was never linked: its space is free again
  held_fd_ = -1;
  Take(-held_);
  held_ = 0;
}

bool AviOutput::HoldBack(std::int64_t bytes) {
  if (bytes <= held_) return true;
  if (held_fd_ < 0) {
    std::string path;
    held_fd_ = CreateBeside(place_, path);
    if (held_fd_ < 0) return false;
    ::unlink(path.c_str());
  }
  // In steps, to spare the disk a call a frame; on a nearly full disk, only
  // what is asked.
  const std::int64_t step = (bytes + kHoldBackStep - 1) / kHoldBackStep * kHoldBackStep;
  // Example: asking for 1.5 MiB from an empty reserve tries 2 MiB first, then exactly 1.5 MiB.
  for (const std::int64_t target : {step, bytes}) {
    if (GrowBy(target - held_, held_fd_, held_)) {
      held_ = target;
      return true;
    }
  }
  return Failed();
}

bool AviOutput::Write(std::span<const std::uint8_t> bytes) {
  const auto length = static_cast<std::int64_t>(bytes.size());
  // Only bytes past the current end count as growth, so rewriting the header after a seek takes
  // none.
  const std::int64_t growth = std::max<std::int64_t>(0, position_ + length - size_);
  if (!Fits(growth)) {
    errno = ENOSPC;
    if (held_fd_ < 0) return WriteFailed();
    GiveUpHeldSpace();
    disk_full_ = true;
    if (error_ == 0) error_ = ENOSPC;
    errno = ENOSPC;
    // In test mode, releasing the reserve returns its bytes to g_free_bytes, so the growth is
    // checked again.
    if (!Fits(growth)) return WriteFailed();
  }
  std::int64_t done = 0;
  while (done < length) {
    const ssize_t n = ::pwrite(fd_, bytes.data() + done, static_cast<std::size_t>(length - done),
                               static_cast<off_t>(position_ + done));
    if (n < 0 && errno == EINTR) continue;
    // A real full disk gives the reserve back and the write is retried. A second full disk then
    // fails, since no reserve is left.
    if (n < 0 && IsDiskFull(errno) && held_fd_ >= 0) {
      GiveUpHeldSpace();
      disk_full_ = true;
      if (error_ == 0) error_ = ENOSPC;
      continue;
    }
    // A write of zero bytes is treated as a full disk rather than looping.
    if (n == 0) errno = ENOSPC;
    if (n <= 0) return WriteFailed();
    done += n;
  }
  Take(growth);
  position_ += length;
  size_ = std::max(size_, position_);
  StartWriteBack();
  return true;
}

// The file is flushed whole before it takes its place; starting the disk
// on it as it grows leaves that flush little to wait for.
void AviOutput::StartWriteBack() {
  if (size_ - written_back_ < kWriteBackStep) return;
  ::sync_file_range(fd_, written_back_, size_ - written_back_, SYNC_FILE_RANGE_WRITE);
  written_back_ = size_;
}

std::int64_t AviOutput::Seek(std::int64_t offset, int whence) {
  std::int64_t target = offset;
  if (whence == SEEK_CUR) target += position_;
  if (whence == SEEK_END) target += size_;
  if ((whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) || target < 0) return -1;
  position_ = target;
  return position_;
}

std::int64_t AviOutput::ReadAt(std::int64_t offset, std::span<std::uint8_t> into) const {
  for (;;) {
    const ssize_t n = ::pread(fd_, into.data(), into.size(), static_cast<off_t>(offset));
    if (n >= 0 || errno != EINTR) return n;
  }
}

bool AviOutput::Commit() {
  if (::fsync(fd_) != 0) return Failed();
  struct stat existing {};
  // A replaced file passes on its permission bits, and a new one gets NewFileMode.
  const bool replaces = ::stat(place_.c_str(), &existing) == 0;
  ::fchmod(fd_, replaces ? existing.st_mode & 07777 : NewFileMode());
  // On failure committed_ stays false, so the destructor removes the part file.
  if (::rename(temp_path_.c_str(), place_.c_str()) != 0) return Failed();
  committed_ = true;
  return true;
}

}  // namespace velmora
