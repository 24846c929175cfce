#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora::fuzz {

// The input as a command line, its arguments separated by NUL bytes: what
// the parser makes of it holds together, and the range it gives resolves,
// against a first frame and a movie size taken from the input's last
// bytes, to an end within the movie that is empty exactly when no frame is
// in it.
void CommandLine(const std::uint8_t* data, std::size_t size);

}  // namespace velmora::fuzz
