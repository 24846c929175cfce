#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/media/media_module.h"

namespace velmora {

// Where an AVI file's bytes go: a file beside its place, moved there whole,
// and space held back on the same disk, so that when the disk fills the
// frame being written and the file's index can still be finished.
class AviOutput final : public media::AviBytes {
 public:
  // Nothing, with errno, when the place is no regular file (a folder, a
  // device, a pipe) or nothing can be made beside it.
  static std::unique_ptr<AviOutput> Create(const std::string& path);
  ~AviOutput() override;
  AviOutput(const AviOutput&) = delete;
  AviOutput& operator=(const AviOutput&) = delete;

  // Writes at the position and moves past the bytes; false when the disk
  // took them not even from the space held back.
  bool Write(std::span<const std::uint8_t> bytes) override;
  // As lseek; -1 when refused.
  std::int64_t Seek(std::int64_t offset, int whence) override;
  std::int64_t Size() const override { return size_; }

  // Keeps at least `bytes` held back; false when the disk has no room, and
  // then what was held stays held.
  bool HoldBack(std::int64_t bytes) override;
  // The disk filled: the space held back has been taken.
  bool DiskFull() const override { return disk_full_; }

  // Moves the file into its place, with the mode of the file it replaces;
  // false when it could not, and then the place is left as it was.
  bool Commit() override;
  std::int64_t ReadAt(std::int64_t offset, std::span<std::uint8_t> into) const override;

  // The system's error (an errno value) of the first write, space or move
  // that failed; 0 while none has.
  int Error() const { return error_; }
  // Every write went in whole, from the space held back if need be.
  bool WritesWhole() const { return !write_failed_; }

 private:
  bool Failed();
  bool WriteFailed();
  AviOutput(int fd, std::string temp_path, std::string place);
  bool GrowBy(std::int64_t bytes, int fd, std::int64_t at);
  void GiveUpHeldSpace();
  void StartWriteBack();

  int fd_;
  std::string temp_path_;
  std::string place_;
  std::int64_t position_ = 0;
  std::int64_t size_ = 0;
  std::int64_t written_back_ = 0;
  int held_fd_ = -1;
  std::int64_t held_ = 0;
  bool disk_full_ = false;
  bool committed_ = false;
  int error_ = 0;
  bool write_failed_ = false;
};

}  // namespace velmora
