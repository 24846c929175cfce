#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace velmora {

// Finds the JPEG frames in what a camera sends, whatever wraps them:
// multipart parts with or without boundaries, lengths that are wrong, line
// endings of any kind, raw JPEGs back to back. A frame runs from its FF D8
// to the FF D9 that ends its own entropy-coded data, found by walking its
// markers and following each segment's length, so that an FF D9 inside a
// segment (an EXIF thumbnail) does not end it. Bytes outside frames are
// dropped; the frames are given exactly as they were sent.
//
// Pure: no I/O and no clock. It holds at most the frame it is in and the
// bytes of the last feed.
class FrameFinder {
 public:
  static constexpr std::size_t kLargestFrame = std::size_t{16} << 20;

  explicit FrameFinder(std::size_t largest_frame = kLargestFrame);

  // Takes the next bytes and gives the frames they complete, in order.
  std::vector<std::vector<std::uint8_t>> Feed(std::span<const std::uint8_t> bytes);

  // Frames given up: larger than the largest, or never ended within it.
  int Skipped() const { return skipped_; }
  // Bytes that belonged to no frame: boundaries, part headers, other parts.
  std::int64_t DroppedBytes() const { return dropped_; }

 private:
  enum class Walk { kWhole, kNeedMore, kNotAFrame };
  // Walks the frame that starts at the buffer's front; `end` is one past
  // its FF D9 when whole.
  Walk WalkFrame(std::size_t& end);
  void DropFront(std::size_t count);

  std::size_t largest_;
  std::vector<std::uint8_t> buffer_;  // from an FF D8, or the few bytes that may begin one
  // Where the walk of the frame at the front stopped, to go on from there.
  std::size_t walked_ = 0;
  bool in_scan_ = false;
  int skipped_ = 0;
  std::int64_t dropped_ = 0;
};

}  // namespace velmora
