#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>

#include "movie/decoded_bitmap.h"

namespace velmora {

// A fatal libjpeg error, carrying libjpeg's numeric message code.
class JpegError : public std::runtime_error {
 public:
  explicit JpegError(int code);
  int code() const { return code_; }
  // The data held no whole frame: the window found none.
  bool NoWholeFrame() const;

 private:
  int code_;
};

struct JpegHeader {
  int width = 0;
  int height = 0;
  bool grey = false;
  bool progressive = false;
};

// Frames come from cameras and files we do not control; these bounds keep a
// hostile header from exhausting memory or time.
inline constexpr std::int64_t kMaxDecodedBytes = std::int64_t{256} << 20;
inline constexpr long kMaxDecoderWorkingMemory = long{512} << 20;
inline constexpr int kMaxScans = 500;
// Scans times blocks of a progressive frame: 500 scans of a 640x480 frame
// are 3.6 million; a frame over this is refused when it is loaded.
inline constexpr long long kMaxBlockScans = 64'000'000;

// The size of a side decoded at 1/`scale`, as libjpeg rounds it.
constexpr int ScaledSide(int side, int scale) {
  return (side + scale - 1) / scale;
}

// One frame's decompressor: it reads the header when made, and decodes
// later in the same instance, without reading the header again.
class JpegDecoder {
 public:
  // Reads the header up to the first scan; `data` must outlive the
  // decoder. Throws JpegError.
  explicit JpegDecoder(std::span<const std::uint8_t> data);
  ~JpegDecoder();
  JpegDecoder(const JpegDecoder&) = delete;
  JpegDecoder& operator=(const JpegDecoder&) = delete;

  const JpegHeader& header() const { return header_; }

  // Decompresses the whole image into `bitmap`, once: 32-bit BGRX for
  // colour, 236 dithered greys for single-component images, at full size or
  // scaled in the DCT to 1/`scale` (2, 4 or 8) of it, rounded up. Its pixel
  // storage is reused when large enough. Data that ends early counts as the
  // end of the image; warnings are dropped. Throws JpegError.
  void Decode(DecodedBitmap& bitmap, int scale = 1);

  struct State;  // libjpeg's, kept where libjpeg's pointers into it stay valid

 private:
  std::unique_ptr<State> state_;
  JpegHeader header_;
};

}  // namespace velmora
