#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace velmora {

// A file that grows by whole records, as a camera's recording does: each
// frame's bytes appended after the last, nothing between, readable by
// others while it grows. A record the disk cannot take whole is taken back,
// so the file always ends with a whole one.
class RecordFile {
 public:
  // A new file at `path`, or nothing with errno: EEXIST for a file there
  // unless `replace`. A file it replaces stays as it was until the first
  // record is in the new one, which then takes its place (and its mode).
  // Links are followed, except one another user planted in a sticky folder.
  static std::unique_ptr<RecordFile> Create(const std::string& path, bool replace);
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Appends one record; false, with Error(), when it could not go in whole,
  // and then the file ends with the record before. No record goes in after
  // a failure.
  bool Append(std::span<const std::uint8_t> record);
  std::int64_t Records() const { return records_; }
  std::int64_t Bytes() const { return size_; }
  // The errno of the failure; 0 while none.
  int Error() const { return error_; }
  // Whether a file of these records stands at its place: false only while
  // one it replaces waits for the first record.
  bool Placed() const { return temp_path_.empty(); }

 private:
  RecordFile(int fd, std::string place, std::string temp_path);

  int fd_;
  std::string place_;
  std::string temp_path_;  // while the file replacing another has no record
  std::int64_t size_ = 0;
  std::int64_t records_ = 0;
  int error_ = 0;
};

}  // namespace velmora
