#pragma once

#include <cstdint>
#include <vector>

namespace velmora::bench {

// Decodes one frame with libjpeg alone, as the viewer's settings ask (BGR,
// or 236 greys), into a buffer the caller reuses: the baseline our own
// steps are measured against.
void BareDecode(const std::vector<std::uint8_t>& frame, std::vector<std::uint8_t>& pixels);

}  // namespace velmora::bench
