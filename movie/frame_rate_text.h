#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// The rate label for a frame delay: "(" + 1000 / delay + " fps)", cut to two
// significant digits but no more than one decimal, a half rounding up, and
// written with one decimal. Nothing when the delay gives no rate.
std::optional<std::string> FrameRateText(std::int64_t delay_ms, std::string_view decimal_separator);

}  // namespace velmora
