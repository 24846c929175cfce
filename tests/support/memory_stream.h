/*
 * Holds a movie in a byte vector and serves it as a SeekableStream: Seek sets the position
 * anywhere, and Read copies from there and advances. Once FailReads is called, every read returns
 * 0, so a test can stage a read error as well as an end of file.
 */
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/seekable_stream.h"

namespace velmora::testing {

// A movie held in memory, for scanner tests that need no file.
class MemoryStream final : public SeekableStream {
 public:
  explicit MemoryStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  void Seek(std::int64_t offset) override { position_ = offset; }
  std::int64_t Position() const override { return position_; }
  std::int64_t Read(std::span<std::uint8_t> into) override {
    const auto size = static_cast<std::int64_t>(bytes_.size());
    // A position before the start or at or past the end reads nothing. For example, with 10 bytes
    // at position 8, asking for 4 copies 2 and leaves the position at 10, so the next read returns
    // 0.
    if (fail_reads_ || position_ < 0 || position_ >= size) return 0;
    const auto count =
        std::min<std::int64_t>(static_cast<std::int64_t>(into.size()), size - position_);
    std::memcpy(into.data(), bytes_.data() + position_, static_cast<std::size_t>(count));
    position_ += count;
    return count;
  }
  std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }

  void FailReads() { fail_reads_ = true; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::int64_t position_ = 0;
  bool fail_reads_ = false;
};

}  // namespace velmora::testing
