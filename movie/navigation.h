#pragma once

#include <cstdint>

#include "movie/movie_state.h"

namespace velmora {

// The movie's half of each navigation command: which window is read, which
// bytes are handed on as the frame, and where CurrentPos, MovieSize and the
// stream's own position are left. The player does the rest (pausing, the
// progress bar, showing the frame). Each expects an open stream.

// What a forward step found in its window.
enum class ForwardFind {
  kFrame,         // an end marker: the bytes before it are the frame
  kCreep,         // a full window without one: CurrentPos moved one byte on
  kNothingWhole,  // the end of the file without one: CurrentPos stayed
};
struct ForwardCut {
  FrameStream frame;
  ForwardFind found = ForwardFind::kFrame;
};

// The bytes from CurrentPos to the first end marker; CurrentPos moves past
// it. Without one, CurrentPos moves one byte on when the window was full,
// and stays where it is when the window met the end of the file, which may
// yet grow. The stream stays past the window.
ForwardCut ForwardStepCut(MovieState& movie);
FrameStream ForwardStep(MovieState& movie);

// After a step that crept: moves CurrentPos to where creeping on, a byte a
// step, would first find an end marker, or would meet the end of the file,
// found in one pass over the bytes; no further than the last step whose
// window still ends before `bound`. The stream is left where the step
// before that place would have left it.
void SkipCreep(MovieState& movie, std::int64_t bound);

// The frame before the one whose start lies last before CurrentPos;
// CurrentPos ends a few bytes past a start marker, the stream one byte
// before it.
FrameStream BackStep(MovieState& movie);

// The first frame, from byte 0 up to the FF of the first end marker (empty
// when the first window holds none); CurrentPos just past the marker. The
// open does only this; Home also takes the movie's size again.
FrameStream TakeFirstFrame(MovieState& movie);
FrameStream HomeStep(MovieState& movie);

// Everything from the last start marker to the end of the movie;
// CurrentPos at the end.
FrameStream EndStep(MovieState& movie);

// From `offset`, moves CurrentPos and the stream just past the next end
// marker (one byte on when there is none).
void SkipToFrameBoundary(MovieState& movie, std::int64_t offset);

// A seek: the skip to a frame boundary, then the forward step from it, with
// the same results, positions and stream position; the frame is cut from
// the window the skip read whenever it lies whole in it.
FrameStream SeekStep(MovieState& movie, std::int64_t offset);

// The bar position for a press or drag at `x` on a bar `width` wide: the
// nearest whole percentage, halves to even, held within 0 to 100.
int BarPositionAt(int x, int width);

// The movie offset a bar position stands for: position / 100 * size,
// nearest integer, halves to even.
std::int64_t OffsetAtBarPosition(int position, std::int64_t movie_size);

}  // namespace velmora
