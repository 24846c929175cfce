#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace velmora {

// A frame's decompressed pixels, rows top-down: colour frames as 32-bit
// BGRX, ready for the screen as they are; grey frames as 8-bit indices into
// a palette of greys, rows padded to four bytes. The bitmap a frame is
// handed on as (the BMP file form) is 24-bit or 8-bit, made from these.
struct DecodedBitmap {
  int width = 0;
  int height = 0;
  int bits_per_pixel = 32;
  std::int64_t stride = 0;
  // Left uninitialised until decoded: every row is written by the decoder,
  // and clearing megabytes per frame would cost playback a good share.
  std::unique_ptr<std::uint8_t[]> pixels;
  std::int64_t capacity = 0;           // bytes in pixels, which a later frame may reuse
  std::vector<std::uint32_t> palette;  // 0xAARRGGBB, opaque

  std::int64_t ByteCount() const { return stride * height; }
  const std::uint8_t* Row(int y) const { return pixels.get() + stride * y; }
  bool grey() const { return bits_per_pixel == 8; }
};

}  // namespace velmora
