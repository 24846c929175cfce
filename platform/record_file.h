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
  // A new file for `path`, or nothing with errno: EEXIST for a file there
  // unless `replace`. It grows beside its place as a hidden .part until
  // its first record is in, and then takes the place: a recording of no
  // frames leaves no file, and a file it replaces stays as it was until
  // then (the new one takes its mode). Links are followed, except one
  // another user planted in a sticky folder.
  static std::unique_ptr<RecordFile> Create(const std::string& path, bool replace);
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Appends one record; false, with Error(), when it could not go in whole,
  // and then the file ends with the record before. No record goes in after
  // a failure.
  bool Append(std::span<const std::uint8_t> record);
  // Gives the disk back the bytes before `end`, which then read as zeros:
  // the oldest records of a file kept only for so long. The file's size
  // and the places of the records after stay. False, with errno, when the
  // file system cannot.
  bool Forget(std::int64_t end);
  std::int64_t Records() const { return records_; }
  std::int64_t Bytes() const { return size_; }
  // The errno of the failure; 0 while none.
  int Error() const { return error_; }
  // Whether the file stands at its place: once its first record is in.
  bool Placed() const { return temp_path_.empty(); }

 private:
  RecordFile(int fd, std::string place, std::string temp_path, bool replace);

  int fd_;
  std::string place_;
  std::string temp_path_;  // until the first record is in
  bool replace_;
  std::int64_t size_ = 0;
  std::int64_t records_ = 0;
  int error_ = 0;
};

}  // namespace velmora
