#include "export/frame_rate.h"

#include <cmath>
#include <numeric>

namespace velmora {

std::optional<FrameRate> FrameRateOf(double frames_per_second) {
  // Beyond a million frames a second no rate is meant, and the thousandths
  // below would not fit the file's 32 bits.
  if (!std::isfinite(frames_per_second) || frames_per_second <= 0 || frames_per_second > 1e6) {
    return std::nullopt;
  }
  const double whole = std::round(frames_per_second);
  if (std::abs(frames_per_second - whole) < 1e-9) {
    return FrameRate{static_cast<std::int32_t>(whole), 1};
  }
  const double ntsc = std::round(frames_per_second * 1.001);
  if (std::abs(frames_per_second - ntsc * 1000 / 1001) < 0.0051) {
    return FrameRate{static_cast<std::int32_t>(ntsc) * 1000, 1001};
  }
  const auto thousandths = static_cast<std::int32_t>(std::round(frames_per_second * 1000));
  const std::int32_t common = std::gcd(thousandths, 1000);
  return FrameRate{thousandths / common, static_cast<std::uint32_t>(1000 / common)};
}

}  // namespace velmora
