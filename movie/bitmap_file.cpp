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

// The file holds 24-bit colour, or the 8-bit indices as they are.
int FileBits(const DecodedBitmap& bitmap) {
  return bitmap.grey() ? 8 : 24;
}
std::size_t FileStride(const DecodedBitmap& bitmap) {
  const std::size_t row = static_cast<std::size_t>(bitmap.width) * FileBits(bitmap) / 8;
  return (row + 3) & ~std::size_t{3};
}
std::size_t FileImageSize(const DecodedBitmap& bitmap) {
  return FileStride(bitmap) * static_cast<std::size_t>(bitmap.height);
}

// Row r of the file, which runs bottom-up: the picture's row height-1-r,
// its padding zero.
void WriteFileRow(const DecodedBitmap& bitmap, std::size_t r, std::uint8_t* out) {
  const std::uint8_t* in =
      bitmap.Row(static_cast<int>(static_cast<std::size_t>(bitmap.height) - 1 - r));
  const auto width = static_cast<std::size_t>(bitmap.width);
  std::size_t written = width;
  if (bitmap.grey()) {
    std::memcpy(out, in, width);
  } else {
    // Four bytes a pixel, the fourth overwritten by the next: twice as fast
    // as three single bytes, and the row's last pixel is copied on its own.
    std::size_t x = 0;
    for (; x + 1 < width; ++x) std::memcpy(out + 3 * x, in + 4 * x, 4);
    if (x < width) std::memcpy(out + 3 * x, in + 4 * x, 3);
    written = 3 * width;
  }
  std::memset(out + written, 0, FileStride(bitmap) - written);
}

// Everything before the pixels: the two headers and the palette.
std::vector<std::uint8_t> Headers(const DecodedBitmap& bitmap) {
  const auto image_size = static_cast<std::uint32_t>(FileImageSize(bitmap));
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
  w.U16(static_cast<std::uint32_t>(FileBits(bitmap)));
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

BitmapLayout LayoutOfBitmapFile(const DecodedBitmap& bitmap) {
  const std::vector<std::uint8_t> headers = Headers(bitmap);
  BitmapLayout layout;
  layout.format.assign(headers.begin() + kBitmapFileHeaderSize, headers.end());
  layout.pixel_offset = PixelOffset(bitmap);
  layout.image_size = FileImageSize(bitmap);
  layout.width = bitmap.width;
  layout.height = bitmap.height;
  return layout;
}

std::size_t BitmapFileSize(const DecodedBitmap& bitmap) {
  return PixelOffset(bitmap) + FileImageSize(bitmap);
}

std::size_t CopyBitmapFile(const DecodedBitmap& bitmap, std::size_t offset,
                           std::span<std::uint8_t> into) {
  const std::size_t size = BitmapFileSize(bitmap);
  if (offset >= size) return 0;
  const std::size_t count = std::min(into.size(), size - offset);
  if (count == 0) return 0;
  std::size_t done = 0;
  const std::size_t pixel_offset = PixelOffset(bitmap);
  if (offset < pixel_offset) {
    const std::vector<std::uint8_t> headers = Headers(bitmap);
    done = std::min(count, pixel_offset - offset);
    std::memcpy(into.data(), headers.data() + offset, done);
  }
  // The rows: whole ones straight into place, a part of one through a copy.
  const std::size_t stride = FileStride(bitmap);
  std::vector<std::uint8_t> partial;
  while (done < count) {
    const std::size_t at = offset + done - pixel_offset;
    const std::size_t row = at / stride;
    const std::size_t column = at % stride;
    const std::size_t length = std::min(stride - column, count - done);
    if (length == stride) {
      WriteFileRow(bitmap, row, into.data() + done);
    } else {
      partial.resize(stride);
      WriteFileRow(bitmap, row, partial.data());
      std::memcpy(into.data() + done, partial.data() + column, length);
    }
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
