#pragma once

#include <cstdint>
#include <vector>

#include "movie/decoded_bitmap.h"

namespace velmora {

inline constexpr std::size_t kBitmapFileHeaderSize = 14;
inline constexpr std::size_t kBitmapInfoHeaderSize = 40;

// The bitmap in BMP file form: file header, info header, the palette of a
// grey frame, then the rows bottom-up, each padded to four bytes.
std::vector<std::uint8_t> SaveBitmapFile(const DecodedBitmap& bitmap);

}  // namespace velmora
