/*
 * Back-off and stall-limit arithmetic for reconnecting.
 */
#include "camera/reconnect_rules.h"

#include <algorithm>

namespace velmora {
namespace {

constexpr int kFirstDelayMs = 500;
constexpr int kLongestDelayMs = 15000;
constexpr int kShortestStallMs = 5000;
constexpr int kStallIntervals = 3;
constexpr int kLongestStallMs = 10 * 60 * 1000;

}  // namespace

int ReconnectDelayMs(int failures) {
  int delay = kFirstDelayMs;
  // Three failures give 2000 ms, and six would give 16000, which is capped to 15000.
  for (int i = 1; i < failures && delay < kLongestDelayMs; ++i) delay *= 2;
  return std::min(delay, kLongestDelayMs);
}

int StallLimitMs(std::optional<int> frame_interval_ms) {
  if (!frame_interval_ms) return kShortestStallMs;
  const int intervals = std::min(*frame_interval_ms, kLongestStallMs / kStallIntervals);
  // Frames every 4000 ms give 12000, while 1000 ms gives 3000, raised to 5000.
  return std::max(kShortestStallMs, intervals * kStallIntervals);
}

}  // namespace velmora
