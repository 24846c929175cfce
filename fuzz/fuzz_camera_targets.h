#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora::fuzz {

// The input as what a camera sent: the frames found are the same fed whole
// or in pieces of sizes the input's first byte picks, each runs from an
// FF D8 to an FF D9, is no larger than the largest kept, and stands in the
// input in order, byte for byte.
void FrameFinder(const std::uint8_t* data, std::size_t size);

}  // namespace velmora::fuzz
