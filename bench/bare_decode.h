#pragma once

#include <cstdint>
#include <vector>

struct jpeg_decompress_struct;

namespace velmora::bench {

// Decodes the picture whose header `cinfo` has just read, with the viewer's
// settings, into `pixels`; the caller then aborts or destroys `cinfo`.
void DecodeRead(jpeg_decompress_struct& cinfo, std::vector<std::uint8_t>& pixels);

// Decodes one frame with libjpeg alone, as the viewer's settings ask (BGR,
// or 236 greys), into a buffer the caller reuses: the baseline our own
// steps are measured against.
void BareDecode(const std::vector<std::uint8_t>& frame, std::vector<std::uint8_t>& pixels);

}  // namespace velmora::bench
