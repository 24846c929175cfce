#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include "app/cli/command_line.h"

namespace velmora {

inline constexpr std::int64_t kNoEnd = std::numeric_limits<std::int64_t>::max();

// The offset a percentage of a file stands at, within the file.
std::int64_t OffsetAt(double percent, std::int64_t size);

// Where an export's range ends, once its first frame is found: frames that
// start before `end_offset` are written, `frame_limit` at the most. --to in
// either unit is compared with the first frame in the same unit: its number
// with a frame, where it starts with a percentage.
struct RangeEnd {
  std::int64_t end_offset = kNoEnd;
  std::optional<int> frame_limit;
  bool empty = false;  // not even the first frame is in the range
};
RangeEnd ResolveRangeEnd(const std::optional<RangePoint>& to, int first_index,
                         std::int64_t first_start, std::int64_t movie_size);

}  // namespace velmora
