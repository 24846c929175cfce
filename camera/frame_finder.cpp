#include "camera/frame_finder.h"

#include <algorithm>

namespace velmora {
namespace {

constexpr std::uint8_t kMarker = 0xFF;
constexpr std::uint8_t kStart = 0xD8;
constexpr std::uint8_t kEnd = 0xD9;
constexpr std::uint8_t kStartOfScan = 0xDA;

// Markers that stand alone, with no length after them.
bool StandsAlone(std::uint8_t code) {
  return (code >= 0xD0 && code <= 0xD7) || code == 0x01;
}

// Markers a frame may hold between its start and its end. Anything else
// after an FF D8 (FF 00, a second FF D8) means those bytes were no frame.
bool BelongsInAFrame(std::uint8_t code) {
  return code >= 0xC0 && code != kStart && code != 0xFF;
}

}  // namespace

FrameFinder::FrameFinder(std::size_t largest_frame) : largest_(largest_frame) {}

void FrameFinder::DropFront(std::size_t count) {
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(count));
  walked_ = 0;
  in_scan_ = false;
}

FrameFinder::Walk FrameFinder::WalkFrame(std::size_t& end) {
  // No further than the largest frame: what a frame is does not hang on
  // how much has arrived.
  const std::size_t size = std::min(buffer_.size(), largest_);
  std::size_t at = walked_ == 0 ? 2 : walked_;
  for (;;) {
    if (in_scan_) {
      // Entropy-coded data: FF 00 is a stuffed FF, FF D0-D7 a restart, and
      // FF FF fill before a marker; any other FF xx is the next marker.
      while (at + 1 < size) {
        if (buffer_[at] != kMarker) {
          ++at;
          continue;
        }
        const std::uint8_t next = buffer_[at + 1];
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
          at += 2;
        } else if (next == kMarker) {
          ++at;
        } else {
          break;
        }
      }
      if (at + 1 >= size) {
        walked_ = at;
        return Walk::kNeedMore;
      }
      in_scan_ = false;
    }
    // A marker, perhaps after fill bytes.
    if (at + 1 >= size) {
      walked_ = at;
      return Walk::kNeedMore;
    }
    if (buffer_[at] != kMarker) return Walk::kNotAFrame;
    const std::uint8_t code = buffer_[at + 1];
    if (code == kMarker) {
      ++at;
      continue;
    }
    if (code == kEnd) {
      end = at + 2;
      return Walk::kWhole;
    }
    if (!BelongsInAFrame(code) && !StandsAlone(code)) return Walk::kNotAFrame;
    if (StandsAlone(code)) {
      at += 2;
      continue;
    }
    if (at + 3 >= size) {
      walked_ = at;
      return Walk::kNeedMore;
    }
    const std::size_t length = std::size_t{buffer_[at + 2]} << 8 | buffer_[at + 3];
    if (length < 2) return Walk::kNotAFrame;
    at += 2 + length;
    if (code == kStartOfScan) in_scan_ = true;
    if (at > size) {
      // The segment's end is still to come: wait for it where it will be.
      walked_ = at;
      in_scan_ = code == kStartOfScan;
      return Walk::kNeedMore;
    }
  }
}

std::vector<std::vector<std::uint8_t>> FrameFinder::Feed(std::span<const std::uint8_t> bytes) {
  std::vector<std::vector<std::uint8_t>> frames;
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  for (;;) {
    // The front is a frame's FF D8, or the search for one goes on.
    if (walked_ == 0) {
      std::size_t start = 0;
      while (start + 1 < buffer_.size() &&
             !(buffer_[start] == kMarker && buffer_[start + 1] == kStart)) {
        ++start;
      }
      // A last FF may begin the next FF D8.
      const bool half = start + 1 == buffer_.size() && buffer_[start] == kMarker;
      const std::size_t drop = start + 1 < buffer_.size() || half ? start : buffer_.size();
      dropped_ += static_cast<std::int64_t>(drop);
      DropFront(drop);
      if (buffer_.size() < 2) return frames;
    }
    std::size_t end = 0;
    const Walk walk = WalkFrame(end);
    if (walk == Walk::kWhole) {
      frames.emplace_back(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(end));
      DropFront(end);
      continue;
    }
    if (walk == Walk::kNeedMore && buffer_.size() < largest_) return frames;
    // No frame here after all, or one larger than any we keep: the search
    // goes on after its FF D8.
    if (walk != Walk::kNotAFrame) ++skipped_;
    dropped_ += 2;
    DropFront(2);
  }
}

}  // namespace velmora
