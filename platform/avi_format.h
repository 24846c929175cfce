#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/avi_writer.h"

namespace velmora {

// A stream's format as its bitmap info header and colour table give it.
struct BitmapFormat {
  int width = 0;
  int height = 0;
  int bits = 0;                              // 8, with a colour table, or 24
  std::array<std::uint32_t, 256> palette{};  // 0xFFRRGGBB
  int palette_size = 0;

  std::int64_t Stride() const { return (std::int64_t{width} * bits + 31) / 32 * 4; }
  std::int64_t ImageSize() const { return Stride() * height; }
};

// The codec of ours, or the uncompressed frames, that answer to a code, as
// the AVI format's tags match: without regard to case. The handler given
// back is the one in AviCodecs().
std::optional<AviCodec> FindAviCodec(std::uint32_t handler);

// Nothing for a header this layer cannot take: not 40 bytes or more, not
// uncompressed, not 8 or 24 bits, not a positive size.
std::optional<BitmapFormat> ParseBitmapFormat(std::span<const std::uint8_t> format);

}  // namespace velmora
