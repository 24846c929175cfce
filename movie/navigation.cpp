#include "movie/navigation.h"

#include <algorithm>
#include <cmath>

#include "movie/frame_scanner.h"

namespace velmora {
namespace {

// A cut stops before its end marker's D9, which the decoder does without;
// the frame as stored keeps it, for those who copy frames as they are.
FrameStream Cut(const ScanWindow& window, Bytes frame) {
  const Bytes all = window.bytes();
  if (frame.empty() || frame.back() != 0xFF) return FrameStream(window.buffer(), frame);
  const auto at = static_cast<std::size_t>(frame.data() - all.data());
  const std::size_t after = at + frame.size();
  const bool marker_follows = after < all.size() && all[after] == 0xD9;
  return FrameStream(window.buffer(), frame,
                     marker_follows ? all.subspan(at, frame.size() + 1) : frame);
}

ScanWindow Read(MovieState& movie, std::int64_t offset, std::int64_t limit) {
  return ReadScanWindow(*movie.MovieStream, offset, limit, &movie.windows);
}

ScanWindow Read(MovieState& movie, std::int64_t offset) {
  return Read(movie, offset, movie.window_size);
}

}  // namespace

ForwardCut ForwardStepCut(MovieState& movie) {
  const ScanWindow window = ReadScanWindowToEndMarker(*movie.MovieStream, movie.CurrentPos,
                                                      movie.window_size, &movie.windows);
  const FrameCut cut = CutForward(window.bytes());
  // A window that met the end of the file without an end marker holds a
  // frame still being written, or nothing: stay, and read it whole once it
  // is complete. A full window without one moves on a byte.
  const bool at_end_of_file = window.n() < movie.window_size;
  ForwardFind found = ForwardFind::kFrame;
  if (cut.end == 0) found = at_end_of_file ? ForwardFind::kNothingWhole : ForwardFind::kCreep;
  if (found != ForwardFind::kNothingWhole) movie.CurrentPos += cut.end + 1;
  movie.MovieSize = movie.MovieStream->Size();
  return {Cut(window, cut.frame), found};
}

FrameStream ForwardStep(MovieState& movie) {
  return ForwardStepCut(movie).frame;
}

void SkipCreep(MovieState& movie, std::int64_t bound) {
  // Each step from here finds the first end marker whose FF lies at or
  // after it, once its window reaches that marker's D9.
  const std::int64_t size = movie.window_size;
  std::int64_t reached = movie.MovieStream->Size() - size + 1;
  for (std::int64_t offset = movie.CurrentPos;;) {
    const ScanWindow window = Read(movie, offset);
    if (const std::optional<std::int64_t> d9 = FindEndMarker(window.bytes(), 0)) {
      reached = offset + *d9 - size + 1;
      break;
    }
    if (window.n() < size) break;
    offset += window.n() - 1;  // a marker may straddle the two windows
  }
  const std::int64_t last_before_bound = std::max(movie.CurrentPos, bound - size);
  const std::int64_t target = std::max(movie.CurrentPos, std::min(reached, last_before_bound));
  movie.CurrentPos = target;
  movie.MovieStream->Seek(target - 1 + size);
}

FrameStream BackStep(MovieState& movie) {
  const WindowPlace place = JogBackWindowPlace(movie.CurrentPos, movie.window_size);
  const ScanWindow window = Read(movie, place.offset, place.limit);
  const std::int64_t p = place.offset + window.n();
  const FrameCut cut = CutJogBack(window.bytes());
  movie.MovieStream->Seek(p + (cut.start - cut.end));
  movie.CurrentPos = p + (cut.start - cut.end) + 1;
  movie.MovieSize = movie.MovieStream->Size();
  return Cut(window, cut.frame);
}

FrameStream TakeFirstFrame(MovieState& movie) {
  const ScanWindow window = Read(movie, 0);
  const FrameCut cut = CutForward(window.bytes());
  movie.CurrentPos = cut.end + 1;
  return Cut(window, cut.frame);
}

FrameStream HomeStep(MovieState& movie) {
  FrameStream frame = TakeFirstFrame(movie);
  movie.MovieSize = movie.MovieStream->Size();
  return frame;
}

FrameStream EndStep(MovieState& movie) {
  const WindowPlace place = EndWindowPlace(movie.MovieStream->Size(), movie.window_size);
  const ScanWindow window = Read(movie, place.offset, place.limit);
  const FrameCut cut = CutEnd(window.bytes());
  movie.CurrentPos = place.offset + window.n();
  movie.MovieSize = movie.MovieStream->Size();
  return Cut(window, cut.frame);
}

void SkipToFrameBoundary(MovieState& movie, std::int64_t offset) {
  const ScanWindow window = Read(movie, offset);
  movie.CurrentPos = offset + FindEndMarker(window.bytes(), 0).value_or(0) + 1;
  movie.MovieStream->Seek(movie.CurrentPos);
}

FrameStream SeekStep(MovieState& movie, std::int64_t offset) {
  const ScanWindow window = Read(movie, offset);
  const std::int64_t boundary = offset + FindEndMarker(window.bytes(), 0).value_or(0) + 1;
  movie.CurrentPos = boundary;
  const std::int64_t rest_start = boundary - offset;
  if (rest_start < window.n()) {
    // What the forward step would read from the boundary, as far as read.
    const Bytes rest = window.bytes().subspan(static_cast<std::size_t>(rest_start));
    if (const std::optional<std::int64_t> end = FindEndMarker(rest, 0)) {
      movie.CurrentPos = boundary + *end + 1;
      movie.MovieSize = movie.MovieStream->Size();
      // Where a read at the boundary would have left the stream.
      movie.MovieStream->Seek(
          boundary + std::clamp<std::int64_t>(movie.MovieSize - boundary, 0, movie.window_size));
      return Cut(window, rest.first(static_cast<std::size_t>(*end)));
    }
  }
  movie.MovieStream->Seek(boundary);
  return ForwardStep(movie);
}

int BarPositionAt(int x, int width) {
  if (width <= 0) return 0;
  const double position = std::nearbyint(100.0 * static_cast<double>(x) / width);
  return static_cast<int>(std::clamp(position, 0.0, 100.0));
}

std::int64_t OffsetAtBarPosition(int position, std::int64_t movie_size) {
  return static_cast<std::int64_t>(
      std::nearbyint(static_cast<double>(position) / 100.0 * static_cast<double>(movie_size)));
}

}  // namespace velmora
