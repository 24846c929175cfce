#include "movie/frame_scanner.h"

#include <algorithm>
#include <cstring>

namespace velmora {
namespace {

constexpr std::uint8_t kMarkerPrefix = 0xFF;
constexpr std::uint8_t kStartOfImage = 0xD8;
constexpr std::uint8_t kEndOfImage = 0xD9;

// The first byte from `at` that is not FF, or `end`: eight at a time, as a
// hostile stretch may hold megabytes of them.
const std::uint8_t* PastRunOfFF(const std::uint8_t* at, const std::uint8_t* end) {
  constexpr std::uint64_t kAllFF = ~std::uint64_t{0};
  for (std::uint64_t word = 0; end - at >= 8; at += 8) {
    std::memcpy(&word, at, 8);
    if (word != kAllFF) break;
  }
  while (at < end && *at == kMarkerPrefix) ++at;
  return at;
}

}  // namespace

WindowBuffer NewWindowBuffer(std::int64_t size) {
  return std::make_shared_for_overwrite<std::uint8_t[]>(
      static_cast<std::size_t>(std::max<std::int64_t>(size, 1)));
}

WindowBuffer WindowPool::Take(std::int64_t size) {
  for (Entry& entry : buffers_) {
    if (entry.buffer.use_count() != 1) continue;
    if (entry.size < size) {
      entry.buffer = NewWindowBuffer(size);
      entry.size = size;
    }
    return entry.buffer;
  }
  buffers_.push_back({NewWindowBuffer(size), size});
  return buffers_.back().buffer;
}

ScanWindow ReadScanWindow(SeekableStream& stream, std::int64_t offset, std::int64_t limit,
                          WindowPool* pool) {
  const std::int64_t size = std::clamp<std::int64_t>(limit, 0, kLargestScanWindow);
  ScanWindow window(pool != nullptr ? pool->Take(size) : NewWindowBuffer(size));
  const auto count = static_cast<std::size_t>(size);
  stream.Seek(offset);
  window.n_ = std::clamp<std::int64_t>(stream.Read({window.buffer_.get(), count}), 0,
                                       static_cast<std::int64_t>(count));
  return window;
}

ScanWindow ReadScanWindowToEndMarker(SeekableStream& stream, std::int64_t offset,
                                     std::int64_t limit, WindowPool* pool) {
  constexpr std::int64_t kFirstPiece = std::int64_t{256} << 10;
  const std::int64_t size = std::clamp<std::int64_t>(limit, 0, kLargestScanWindow);
  if (size <= kFirstPiece) return ReadScanWindow(stream, offset, limit, pool);
  ScanWindow window(pool != nullptr ? pool->Take(size) : NewWindowBuffer(size));
  stream.Seek(offset);
  std::int64_t piece = kFirstPiece;
  while (window.n_ < size) {
    const std::int64_t wanted = std::min(piece, size - window.n_);
    const std::int64_t got = std::clamp<std::int64_t>(
        stream.Read({window.buffer_.get() + window.n_, static_cast<std::size_t>(wanted)}), 0,
        wanted);
    const std::int64_t searched_from = window.n_;
    window.n_ += got;
    if (got < wanted) return window;  // the end of the file: as a whole read
    // A marker may straddle the pieces: its D9 lies in the new one.
    if (FindEndMarker(window.bytes(), searched_from)) break;
    piece *= 2;
  }
  if (window.n_ < size) {
    // Where the whole read would have left the stream: its position is the
    // window export's measure.
    const std::int64_t rest = std::max<std::int64_t>(0, stream.Size() - offset - window.n_);
    stream.Seek(offset + window.n_ + std::min(rest, size - window.n_));
  }
  return window;
}

// Markers are found by their FF byte, which memchr and memrchr find fast.
std::optional<std::int64_t> FindEndMarker(Bytes window, std::int64_t from) {
  const auto n = static_cast<std::int64_t>(window.size());
  const std::uint8_t* const base = window.data();
  std::int64_t at = std::max<std::int64_t>(from, 1) - 1;  // where the FF may stand
  while (at < n - 1) {
    const auto* ff = static_cast<const std::uint8_t*>(
        std::memchr(base + at, kMarkerPrefix, static_cast<std::size_t>(n - 1 - at)));
    if (ff == nullptr) break;
    // A run of FF bytes (fill, or a hostile stretch) is passed in one go:
    // only its last FF can begin the marker.
    const std::uint8_t* const last = PastRunOfFF(ff + 1, base + n) - 1;
    if (last + 1 < base + n && last[1] == kEndOfImage) return last - base + 1;
    at = last - base + 1;
  }
  return std::nullopt;
}

std::optional<std::int64_t> FindStartMarker(Bytes window, std::int64_t upto) {
  const auto n = static_cast<std::int64_t>(window.size());
  const std::uint8_t* const base = window.data();
  std::int64_t end = std::min(upto, n - 1);  // FF bytes before this index may count
  while (end >= 1) {
    const auto* ff = static_cast<const std::uint8_t*>(
        ::memrchr(base, kMarkerPrefix, static_cast<std::size_t>(end)));
    if (ff == nullptr) break;
    if (ff[1] == kStartOfImage) return ff - base;
    // The FF bytes of a run before this one are each followed by FF: none
    // begins a marker, so the run is passed in one go.
    const std::uint8_t* first = ff;
    while (first > base && first[-1] == kMarkerPrefix) --first;
    end = first - base;
  }
  return std::nullopt;
}

FrameCut CutForward(Bytes window) {
  const std::int64_t e = FindEndMarker(window, 0).value_or(0);
  return {.start = 0, .end = e, .frame = window.first(static_cast<std::size_t>(e))};
}

FrameCut CutJogBack(Bytes window) {
  const auto n = static_cast<std::int64_t>(window.size());
  const std::int64_t shown = FindStartMarker(window, n - 1).value_or(0);
  const std::int64_t s = FindStartMarker(window, shown).value_or(shown);
  const std::int64_t e = FindEndMarker(window, s + 4).value_or(0);
  FrameCut cut{.start = s, .end = e, .frame = {}};
  if (e > s) {
    cut.frame = window.subspan(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s));
  }
  return cut;
}

FrameCut CutEnd(Bytes window) {
  const auto n = static_cast<std::int64_t>(window.size());
  const std::int64_t s = FindStartMarker(window, n - 1).value_or(0);
  return {.start = s, .end = 0, .frame = window.subspan(static_cast<std::size_t>(s))};
}

WindowPlace JogBackWindowPlace(std::int64_t current_pos, std::int64_t window) {
  if (current_pos >= window) return {current_pos - window, window};
  return {0, std::max<std::int64_t>(current_pos, 0)};
}

WindowPlace EndWindowPlace(std::int64_t movie_size, std::int64_t window) {
  return {std::max<std::int64_t>(movie_size - window, 0), window};
}

}  // namespace velmora
