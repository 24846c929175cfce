#pragma once

#include <cstdint>
#include <span>

namespace velmora {

// A byte stream with its own read position, as the movie engine reads movies.
// Reading never fails loudly: a failed read counts as zero bytes, and a
// position at or past the end simply yields nothing.
class SeekableStream {
 public:
  virtual ~SeekableStream() = default;

  virtual void Seek(std::int64_t offset) = 0;
  virtual std::int64_t Position() const = 0;
  // Reads up to into.size() bytes at the position and moves past them.
  virtual std::int64_t Read(std::span<std::uint8_t> into) = 0;
  // The size now: other programs may still be writing the file.
  virtual std::int64_t Size() const = 0;
};

}  // namespace velmora
