#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "movie/decoded_bitmap.h"

namespace velmora {

inline constexpr std::size_t kBitmapFileHeaderSize = 14;
inline constexpr std::size_t kBitmapInfoHeaderSize = 40;

// The bitmap in BMP file form: file header, info header, the palette of a
// grey frame, then the rows bottom-up, each padded to four bytes.
std::vector<std::uint8_t> SaveBitmapFile(const DecodedBitmap& bitmap);

// What that file's headers say, without making the file: the info header
// and palette (an AVI stream's format), where the rows begin, and their size.
struct BitmapLayout {
  std::vector<std::uint8_t> format;
  std::size_t pixel_offset = 0;
  std::size_t image_size = 0;
  int width = 0;
  int height = 0;
};
BitmapLayout LayoutOfBitmapFile(const DecodedBitmap& bitmap);

// The size of that file, and the bytes of it from `offset` on, as many as
// fit `into`, without making the whole file; how many were copied.
std::size_t BitmapFileSize(const DecodedBitmap& bitmap);
std::size_t CopyBitmapFile(const DecodedBitmap& bitmap, std::size_t offset,
                           std::span<std::uint8_t> into);

}  // namespace velmora
