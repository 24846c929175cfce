#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "movie/decoded_bitmap.h"
#include "movie/jpeg_decoder.h"

namespace velmora {

// One frame as it stands on screen: its compressed bytes exactly as taken
// from the movie, its header, and, once drawn or converted, its pixels.
class JpegPicture {
 public:
  // Copies the bytes and reads the header only. Throws JpegError.
  static JpegPicture Load(std::span<const std::uint8_t> bytes);
  static JpegPicture Load(std::vector<std::uint8_t>&& bytes);

  const JpegHeader& header() const { return header_; }
  std::span<const std::uint8_t> bytes() const { return bytes_; }

  // Decompresses on first use and keeps the result. A failure is thrown
  // that one time only; from then on there is nothing to show (nullptr).
  const DecodedBitmap* Bitmap();
  bool IsDecoded() const { return state_ == State::kDecoded; }

 private:
  enum class State { kCompressed, kDecoded, kFailed };

  JpegPicture(std::vector<std::uint8_t> bytes, JpegHeader header)
      : bytes_(std::move(bytes)), header_(header) {}

  std::vector<std::uint8_t> bytes_;
  JpegHeader header_;
  State state_ = State::kCompressed;
  DecodedBitmap bitmap_;
};

}  // namespace velmora
