/*
 * Feeds the same camera bytes to the frame finder twice, once whole and once in chunks. Aborts
 * unless both runs agree and every frame found is a well-formed, in-order slice of the input.
 */
#include "fuzz_camera_targets.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "camera/frame_finder.h"

namespace velmora::fuzz {
namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

using Frames = std::vector<std::vector<std::uint8_t>>;

// A fresh finder takes the input in consecutive chunks of `piece` bytes, the last one shorter.
Frames FoundIn(std::span<const std::uint8_t> input, std::size_t piece, std::size_t largest,
               int& skipped) {
  velmora::FrameFinder finder(largest);
  Frames frames;
  for (std::size_t at = 0; at < input.size(); at += piece) {
    for (auto& frame : finder.Feed(input.subspan(at, std::min(piece, input.size() - at)))) {
      frames.push_back(std::move(frame));
    }
  }
  skipped = finder.Skipped();
  return frames;
}

}  // namespace

void FrameFinder(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return;
  // Example: a first byte of 200 gives 9-byte chunks and a largest frame of 3264 bytes.
  const std::size_t piece = static_cast<std::size_t>(data[0] % 64) + 1;
  const std::size_t largest = 64 + std::size_t{data[0]} * 16;
  const std::span<const std::uint8_t> input(data + 1, size - 1);
  int skipped_whole = 0;
  int skipped_pieces = 0;
  // A piece larger than the input means a single Feed call.
  const Frames whole = FoundIn(input, input.size() + 1, largest, skipped_whole);
  const Frames pieces = FoundIn(input, piece, largest, skipped_pieces);
  Require(whole == pieces);
  Require(skipped_whole == skipped_pieces);
  auto from = input.begin();
  for (const auto& frame : whole) {
    Require(frame.size() >= 4 && frame.size() <= largest);
    Require(frame[0] == 0xFF && frame[1] == 0xD8);
    Require(frame[frame.size() - 2] == 0xFF && frame.back() == 0xD9);
    // Searching on from the end of the last match checks that frames appear in order without
    // overlapping.
    from = std::search(from, input.end(), frame.begin(), frame.end());
    Require(from != input.end());
    from += static_cast<std::ptrdiff_t>(frame.size());
  }
}

}  // namespace velmora::fuzz
