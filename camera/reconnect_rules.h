#pragma once

#include <optional>

namespace velmora {

// The wait before connecting to a camera again after `failures` ends in a
// row with no good frame between them: 0.5, 1, 2, 4 ... seconds, at most 15.
int ReconnectDelayMs(int failures);

// How long a stream may go without a whole frame before it is taken as
// stalled and connected again: 5 s, or three frame intervals of a slower
// camera. `frame_interval_ms`: the camera's usual gap, once known.
int StallLimitMs(std::optional<int> frame_interval_ms);

}  // namespace velmora
