#include "movie/frame_scanner.h"

#include <algorithm>

namespace velmora {
namespace {

constexpr std::uint8_t kMarkerPrefix = 0xFF;
constexpr std::uint8_t kStartOfImage = 0xD8;
constexpr std::uint8_t kEndOfImage = 0xD9;

}  // namespace

ScanWindow::ScanWindow()
    : buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(ScanWindowSize)) {}

ScanWindow ReadScanWindow(SeekableStream& stream, std::int64_t offset, std::int64_t limit) {
  ScanWindow window;
  const auto count = static_cast<std::size_t>(std::clamp<std::int64_t>(limit, 0, ScanWindowSize));
  stream.Seek(offset);
  window.n_ = std::clamp<std::int64_t>(stream.Read({window.buffer_.get(), count}), 0,
                                       static_cast<std::int64_t>(count));
  return window;
}

std::optional<std::int64_t> FindEndMarker(Bytes window, std::int64_t from) {
  const auto n = static_cast<std::int64_t>(window.size());
  for (std::int64_t k = std::max<std::int64_t>(from, 1); k < n; ++k) {
    if (window[k] == kEndOfImage && window[k - 1] == kMarkerPrefix) return k;
  }
  return std::nullopt;
}

std::optional<std::int64_t> FindStartMarker(Bytes window, std::int64_t upto) {
  const auto n = static_cast<std::int64_t>(window.size());
  for (std::int64_t k = std::min(upto, n - 1); k >= 1; --k) {
    if (window[k] == kStartOfImage && window[k - 1] == kMarkerPrefix) return k - 1;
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

WindowPlace JogBackWindowPlace(std::int64_t current_pos) {
  if (current_pos >= ScanWindowSize) return {current_pos - ScanWindowSize, ScanWindowSize};
  return {0, std::max<std::int64_t>(current_pos, 0)};
}

WindowPlace EndWindowPlace(std::int64_t movie_size) {
  return {std::max<std::int64_t>(movie_size - ScanWindowSize, 0), ScanWindowSize};
}

}  // namespace velmora
