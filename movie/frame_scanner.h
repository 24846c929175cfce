#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/seekable_stream.h"

namespace velmora {

// Every command finds its frame in one window of bytes read next to a single
// offset; nothing is indexed, so a step costs the same anywhere in a movie.
// A movie may be given a larger window, for cameras whose frames are larger.
inline constexpr std::int64_t ScanWindowSize = 150000;
inline constexpr std::int64_t kLargestScanWindow = std::int64_t{64} << 20;

using Bytes = std::span<const std::uint8_t>;

// A window's storage, shared by the window and by any frame cut from it,
// which keeps it while the frame is on screen.
using WindowBuffer = std::shared_ptr<std::uint8_t[]>;

// The buffers a movie reads its windows into: a read takes one that no
// frame holds, so that a movie reads into the same two buffers, the one
// under the frame on screen and the one for the next read.
class WindowPool {
 public:
  // A buffer of at least `size` bytes.
  WindowBuffer Take(std::int64_t size);

 private:
  struct Entry {
    WindowBuffer buffer;
    std::int64_t size = 0;
  };
  std::vector<Entry> buffers_;
};

class ScanWindow {
 public:
  explicit ScanWindow(WindowBuffer buffer) : buffer_(std::move(buffer)) {}

  // The n bytes actually read; nothing beyond them holds movie data.
  Bytes bytes() const { return {buffer_.get(), static_cast<std::size_t>(n_)}; }
  std::int64_t n() const { return n_; }
  const WindowBuffer& buffer() const { return buffer_; }

 private:
  friend ScanWindow ReadScanWindow(SeekableStream&, std::int64_t, std::int64_t, WindowPool*);
  friend ScanWindow ReadScanWindowToEndMarker(SeekableStream&, std::int64_t, std::int64_t,
                                              WindowPool*);
  WindowBuffer buffer_;
  std::int64_t n_ = 0;
};

// Positions the stream at offset and reads up to limit bytes (the window's
// size), into a buffer of the pool's or a new one; the stream is left at
// offset + n.
ScanWindow ReadScanWindow(SeekableStream& stream, std::int64_t offset,
                          std::int64_t limit = ScanWindowSize, WindowPool* pool = nullptr);

// The same for a forward step, read in pieces of growing size until one
// holds an end marker, for a large window whose frames are far smaller:
// the bytes up to that marker are those the whole window would hold, and
// the stream is left where the whole read would have left it. A window of
// the scanner's own size is read whole.
ScanWindow ReadScanWindowToEndMarker(SeekableStream& stream, std::int64_t offset,
                                     std::int64_t limit, WindowPool* pool = nullptr);

// Index of the D9 byte of the first FF D9 pair whose D9 lies at `from` or later.
std::optional<std::int64_t> FindEndMarker(Bytes window, std::int64_t from);

// Index of the FF byte of the last FF D8 pair whose D8 lies at `upto` or earlier.
std::optional<std::int64_t> FindStartMarker(Bytes window, std::int64_t upto);

// What a command takes from its window: the markers it settled on (0 where a
// search found none) and the bytes it hands to the decoder.
struct FrameCut {
  std::int64_t start = 0;  // s: FF of a start marker
  std::int64_t end = 0;    // e: D9 of an end marker
  Bytes frame;
};

// Open, Home, the forward step and the seek's skip to a frame boundary: the
// bytes before the first end marker's D9.
FrameCut CutForward(Bytes window);

// The back step: from the start marker before the last one to the end marker
// that follows it, D9 excluded; nothing when that end does not lie past it.
FrameCut CutJogBack(Bytes window);

// End: from the last start marker to the end of the window, the end marker
// and anything after it included.
FrameCut CutEnd(Bytes window);

// Where the back step and End read: the window that ends at `current_pos`,
// and the last `window` bytes of a movie of `movie_size` bytes.
struct WindowPlace {
  std::int64_t offset = 0;
  std::int64_t limit = ScanWindowSize;
};
WindowPlace JogBackWindowPlace(std::int64_t current_pos, std::int64_t window = ScanWindowSize);
WindowPlace EndWindowPlace(std::int64_t movie_size, std::int64_t window = ScanWindowSize);

}  // namespace velmora
