#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace velmora {

// A frame's decompressed pixels, laid out as a device-independent bitmap
// wants them, except that rows run top-down: colour frames are 24-bit BGR,
// grey frames 8-bit indices into a palette of greys. Rows are padded to
// four bytes.
struct DecodedBitmap {
  int width = 0;
  int height = 0;
  int bits_per_pixel = 24;
  std::int64_t stride = 0;
  // Left uninitialised until decoded: every row is written by the decoder,
  // and clearing megabytes per frame would cost playback a good share.
  std::unique_ptr<std::uint8_t[]> pixels;
  std::vector<std::uint32_t> palette;  // 0xAARRGGBB, opaque

  std::int64_t ByteCount() const { return stride * height; }
  const std::uint8_t* Row(int y) const { return pixels.get() + stride * y; }
};

}  // namespace velmora
