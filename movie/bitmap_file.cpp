#include "movie/bitmap_file.h"

#include <algorithm>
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

std::size_t PixelOffset(const DecodedBitmap& bitmap) {
  return kBitmapFileHeaderSize + kBitmapInfoHeaderSize + 4 * bitmap.palette.size();
}

// Everything before the pixels: the two headers and the palette.
std::vector<std::uint8_t> Headers(const DecodedBitmap& bitmap) {
  const auto image_size = static_cast<std::uint32_t>(bitmap.stride * bitmap.height);
  const auto palette_size = static_cast<std::uint32_t>(bitmap.palette.size());
  const auto pixel_offset = static_cast<std::uint32_t>(PixelOffset(bitmap));

  std::vector<std::uint8_t> out;
  out.reserve(pixel_offset);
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
  w.U32(0);                                                            // all colours important
  for (std::uint32_t argb : bitmap.palette) w.U32(argb & 0x00FFFFFF);  // blue, green, red, 0
  return out;
}

}  // namespace

std::size_t BitmapFileSize(const DecodedBitmap& bitmap) {
  return PixelOffset(bitmap) + static_cast<std::size_t>(bitmap.ByteCount());
}

std::size_t CopyBitmapFile(const DecodedBitmap& bitmap, std::size_t offset,
                           std::span<std::uint8_t> into) {
  const std::size_t size = BitmapFileSize(bitmap);
  if (offset >= size) return 0;
  const std::size_t count = std::min(into.size(), size - offset);
  std::size_t done = 0;
  const std::size_t pixel_offset = PixelOffset(bitmap);
  if (offset < pixel_offset) {
    const std::vector<std::uint8_t> headers = Headers(bitmap);
    done = std::min(count, pixel_offset - offset);
    std::memcpy(into.data(), headers.data() + offset, done);
  }
  // The rows, bottom-up: file row r is the picture's row height - 1 - r.
  const auto stride = static_cast<std::size_t>(bitmap.stride);
  while (done < count) {
    const std::size_t at = offset + done - pixel_offset;
    const std::size_t row = at / stride;
    const std::size_t column = at % stride;
    const std::size_t length = std::min(stride - column, count - done);
    std::memcpy(
        into.data() + done,
        bitmap.Row(static_cast<int>(static_cast<std::size_t>(bitmap.height) - 1 - row)) + column,
        length);
    done += length;
  }
  return count;
}

std::vector<std::uint8_t> SaveBitmapFile(const DecodedBitmap& bitmap) {
  std::vector<std::uint8_t> out(BitmapFileSize(bitmap));
  CopyBitmapFile(bitmap, 0, out);
  return out;
}

}  // namespace velmora
