/*
 * Opens a movie file for reading as a SeekableStream over a POSIX descriptor, refusing anything
 * that is not a regular file. It also answers stat-based questions about existence and identity.
 * The stream keeps its own position and reads with pread, so Seek never touches the descriptor's
 * offset.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/read_only_file.h"

namespace velmora {
namespace {

class PosixReadOnlyFile final : public SeekableStream {
 public:
  explicit PosixReadOnlyFile(int fd) : fd_(fd) {}
  ~PosixReadOnlyFile() override { ::close(fd_); }
  PosixReadOnlyFile(const PosixReadOnlyFile&) = delete;
  PosixReadOnlyFile& operator=(const PosixReadOnlyFile&) = delete;

  // Any offset is accepted here, negative or past the end; Read is where it matters.
  void Seek(std::int64_t offset) override { position_ = offset; }
  std::int64_t Position() const override { return position_; }

  // Loops until the span is full or end of file is reached, retrying on EINTR. Example: at
  // position 100, a 4096-byte span with 1000 bytes left returns 1000 and moves to 1100. Any other
  // error returns 0 and leaves the position unchanged.
  std::int64_t Read(std::span<std::uint8_t> into) override {
    if (position_ < 0) return 0;
    std::size_t done = 0;
    while (done < into.size()) {
      const ssize_t got = ::pread(fd_, into.data() + done, into.size() - done,
                                  static_cast<off_t>(position_ + static_cast<std::int64_t>(done)));
      if (got == 0) break;
      if (got < 0) {
        if (errno == EINTR) continue;
        return 0;
      }
      done += static_cast<std::size_t>(got);
    }
    position_ += static_cast<std::int64_t>(done);
    return static_cast<std::int64_t>(done);
  }

  // A failing fstat reports size 0.
  std::int64_t Size() const override {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return 0;
    return static_cast<std::int64_t>(info.st_size);
  }

 private:
  int fd_;
  std::int64_t position_ = 0;
};

}  // namespace

FileOpenError::FileOpenError(std::string path, int error_number)
    : std::runtime_error(path + ": " + std::strerror(error_number)),
      path_(std::move(path)),
      error_number_(error_number) {}

// Only a regular file is a movie. A pipe is opened without waiting for a
// writer, then refused like a device or a folder.
std::unique_ptr<SeekableStream> OpenReadOnlyFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw FileOpenError(path, errno);
  struct stat info {};
  int error = 0;
  if (::fstat(fd, &info) != 0) {
    error = errno;
  } else if (!S_ISREG(info.st_mode)) {
    // A folder gives EISDIR and any other non-regular file EINVAL; the descriptor is closed before
    // the throw.
    error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
  }
  if (error != 0) {
    ::close(fd);
    throw FileOpenError(path, error);
  }
  return std::make_unique<PosixReadOnlyFile>(fd);
}

// stat follows links, so a link to a regular file counts and a folder does not.
bool FileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Compares device and inode, so two paths reaching one file through links match. If either path
// cannot be stat'ed, the result is false.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace velmora
