#pragma once

#include <cstdint>
#include <optional>

namespace velmora {

// Frames per second as a file holds them: rate / scale. Every kind of
// export takes its rate as this, from the window's dialogs or --fps.
struct FrameRate {
  std::int32_t rate = 25;
  std::uint32_t scale = 1;
  bool operator==(const FrameRate&) const = default;
};

// A number of frames per second as the file holds it: whole numbers as
// they are, the NTSC rates (29.97, 23.976, 59.94...) as N*1000/1001, the
// rest to a thousandth. Nothing for a number that is not finite and
// above 0, or is above a million.
std::optional<FrameRate> FrameRateOf(double frames_per_second);

}  // namespace velmora
