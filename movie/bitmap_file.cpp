#include "movie/bitmap_file.h"

#include <cstring>

namespace velmora {
namespace {

class LittleEndianWriter {
 public:
  explicit LittleEndianWriter(std::vector<std::uint8_t>& out) : out_(out) {}

  void U16(std::uint32_t v) { Put(v, 2); }
  void U32(std::uint32_t v) { Put(v, 4); }
  void U8(std::uint8_t v) { out_.push_back(v); }

 private:
  void Put(std::uint32_t v, int count) {
    for (int i = 0; i < count; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  std::vector<std::uint8_t>& out_;
};

}  // namespace

std::vector<std::uint8_t> SaveBitmapFile(const DecodedBitmap& bitmap) {
  const auto image_size = static_cast<std::uint32_t>(bitmap.stride * bitmap.height);
  const auto palette_size = static_cast<std::uint32_t>(bitmap.palette.size());
  const auto pixel_offset =
      static_cast<std::uint32_t>(kBitmapFileHeaderSize + kBitmapInfoHeaderSize + 4 * palette_size);

  std::vector<std::uint8_t> out;
  out.reserve(pixel_offset + image_size);
  LittleEndianWriter w(out);
  w.U8('B');
  w.U8('M');
  w.U32(pixel_offset + image_size);
  w.U32(0);  // two reserved words
  w.U32(pixel_offset);

  w.U32(kBitmapInfoHeaderSize);
  w.U32(static_cast<std::uint32_t>(bitmap.width));
  w.U32(static_cast<std::uint32_t>(bitmap.height));  // positive: rows run bottom-up
  w.U16(1);                                          // planes
  w.U16(static_cast<std::uint32_t>(bitmap.bits_per_pixel));
  w.U32(0);  // uncompressed
  w.U32(image_size);
  w.U32(0);  // horizontal resolution
  w.U32(0);  // vertical resolution
  w.U32(palette_size);
  w.U32(0);  // all colours important

  for (std::uint32_t argb : bitmap.palette) w.U32(argb & 0x00FFFFFF);  // blue, green, red, 0
  const auto stride = static_cast<std::size_t>(bitmap.stride);
  out.resize(pixel_offset + image_size);
  for (int y = 0; y < bitmap.height; ++y) {
    std::memcpy(
        out.data() + pixel_offset + stride * static_cast<std::size_t>(bitmap.height - 1 - y),
        bitmap.Row(y), stride);
  }
  return out;
}

}  // namespace velmora
