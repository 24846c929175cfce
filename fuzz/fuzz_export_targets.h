#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora::fuzz {

// What the player and the export read and write, fed arbitrary bytes. Each
// aborts when what must hold does not; the normal tests run the inputs kept
// in fuzz/corpus through the same functions.

// The input as a movie in the player: open, steps both ways, a creep
// skipped, a seek, End, Home and ticks of playback.
void Player(const std::uint8_t* data, std::size_t size);
// The input as what an export asks of the AVI layer: a picture size and
// format, a codec, a rate, frames of any length and a disk that may fill.
// Every writer is gone at the end, nothing stray is left, and a finished
// file begins as an AVI file does.
void AviWriter(const std::uint8_t* data, std::size_t size);

}  // namespace velmora::fuzz
