#include "movie/navigation.h"

#include <algorithm>
#include <cmath>

#include "movie/frame_scanner.h"

namespace velmora {
namespace {

FrameStream Copy(Bytes frame) {
  return FrameStream(frame.begin(), frame.end());
}

}  // namespace

FrameStream ForwardStep(MovieState& movie) {
  const ScanWindow window = ReadScanWindow(*movie.MovieStream, movie.CurrentPos);
  const FrameCut cut = CutForward(window.bytes());
  // A window that met the end of the file without an end marker holds a
  // frame still being written, or nothing: stay, and read it whole once it
  // is complete. A full window without one moves on a byte.
  const bool at_end_of_file = window.n() < ScanWindowSize;
  if (cut.end > 0 || !at_end_of_file) movie.CurrentPos += cut.end + 1;
  movie.MovieSize = movie.MovieStream->Size();
  return Copy(cut.frame);
}

FrameStream BackStep(MovieState& movie) {
  const WindowPlace place = JogBackWindowPlace(movie.CurrentPos);
  const ScanWindow window = ReadScanWindow(*movie.MovieStream, place.offset, place.limit);
  const std::int64_t p = place.offset + window.n();
  const FrameCut cut = CutJogBack(window.bytes());
  movie.MovieStream->Seek(p + (cut.start - cut.end));
  movie.CurrentPos = p + (cut.start - cut.end) + 1;
  movie.MovieSize = movie.MovieStream->Size();
  return Copy(cut.frame);
}

FrameStream TakeFirstFrame(MovieState& movie) {
  const ScanWindow window = ReadScanWindow(*movie.MovieStream, 0);
  const FrameCut cut = CutForward(window.bytes());
  movie.CurrentPos = cut.end + 1;
  return Copy(cut.frame);
}

FrameStream HomeStep(MovieState& movie) {
  FrameStream frame = TakeFirstFrame(movie);
  movie.MovieSize = movie.MovieStream->Size();
  return frame;
}

FrameStream EndStep(MovieState& movie) {
  const WindowPlace place = EndWindowPlace(movie.MovieStream->Size());
  const ScanWindow window = ReadScanWindow(*movie.MovieStream, place.offset, place.limit);
  const FrameCut cut = CutEnd(window.bytes());
  movie.CurrentPos = place.offset + window.n();
  movie.MovieSize = movie.MovieStream->Size();
  return Copy(cut.frame);
}

void SkipToFrameBoundary(MovieState& movie, std::int64_t offset) {
  const ScanWindow window = ReadScanWindow(*movie.MovieStream, offset);
  movie.CurrentPos = offset + FindEndMarker(window.bytes(), 0).value_or(0) + 1;
  movie.MovieStream->Seek(movie.CurrentPos);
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
