#include "movie/frame_rate_text.h"

namespace velmora {

std::optional<std::string> FrameRateText(std::int64_t delay_ms,
                                         std::string_view decimal_separator) {
  if (delay_ms <= 0) return std::nullopt;
  // Integer arithmetic, so that a rate of exactly 12.5 rounds to 13.
  std::int64_t tenths;
  if (delay_ms <= 10) {  // 100 fps or more: two significant digits are tens
    tenths = (200 + delay_ms) / (2 * delay_ms) * 100;
  } else if (delay_ms <= 100) {  // 10 fps or more: units
    tenths = (2000 + delay_ms) / (2 * delay_ms) * 10;
  } else {
    tenths = (20000 + delay_ms) / (2 * delay_ms);
  }
  return "(" + std::to_string(tenths / 10) + std::string(decimal_separator) +
         std::to_string(tenths % 10) + " fps)";
}

}  // namespace velmora
