/*
 * Turns a --to point into export limits: a frame number becomes a count of frames after the first
 * one found, and a percentage becomes a byte offset in the movie.
 */
#include "app/cli/range_end.h"

#include <algorithm>
#include <cmath>

namespace velmora {

std::int64_t OffsetAt(double percent, std::int64_t size) {
  // 25 percent of 1001 bytes is 250.25, which rounds to 250; percentages outside 0 to 100 and
  // negative sizes are clamped first.
  const double offset = std::nearbyint(std::clamp(percent, 0.0, 100.0) / 100.0 *
                                       static_cast<double>(std::max<std::int64_t>(size, 0)));
  return std::clamp(static_cast<std::int64_t>(offset), std::int64_t{0},
                    std::max<std::int64_t>(size, 0));
}

RangeEnd ResolveRangeEnd(const std::optional<RangePoint>& to, int first_index,
                         std::int64_t first_start, std::int64_t movie_size) {
  RangeEnd end;
  if (!to) return end;
  if (to->frame) {
    // With --to 10 and a first frame of 7, 3 frames are allowed; any --to of 7 or less allows 0,
    // so the range is empty.
    end.frame_limit = std::max(0, *to->frame - first_index);
    end.empty = *end.frame_limit == 0;
  } else if (to->percent) {
    end.end_offset = OffsetAt(*to->percent, movie_size);
    end.empty = first_start >= end.end_offset;
  }
  return end;
}

}  // namespace velmora
