#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora::fuzz {

// What each fuzzer feeds its input to. Each checks what must hold of any
// input, and aborts when it does not; the normal tests run the inputs kept
// in tests/fuzz_regressions through the same functions.

// The input as a movie: every command's window and cut, at many offsets.
void Scanner(const std::uint8_t* data, std::size_t size);
// The input as one frame: loaded, decompressed, made a bitmap file.
void Picture(const std::uint8_t* data, std::size_t size);
// The input as a movie read with a scan window of its first byte's choice:
// each frame the forward step cuts decoded at 1/8, 1/4, 1/2 and full size,
// in an order its second byte chooses, each of the size the scale gives.
void ScaledDecode(const std::uint8_t* data, std::size_t size);
// The input as a settings file: read, a key written and read back.
void Profile(const std::uint8_t* data, std::size_t size);
// The input as a registry hive: read within its memory bound, written at
// the size foretold, and read again the same.
void Hive(const std::uint8_t* data, std::size_t size);

}  // namespace velmora::fuzz
