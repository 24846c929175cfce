#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "movie/decoded_bitmap.h"
#include "movie/jpeg_decoder.h"
#include "movie/movie_state.h"

namespace velmora {

// One frame as it stands on screen: its compressed bytes exactly as taken
// from the movie (a view into the window they were read in, which the
// picture keeps), its header, and, once drawn or converted, its pixels: at
// full size, and for the screen perhaps also at a fraction of it.
class JpegPicture {
 public:
  // Reads the header only, keeping the decompressor that read it for the
  // decode. Throws JpegError.
  static JpegPicture Load(FrameStream frame);
  // The same for bytes the picture copies.
  static JpegPicture Load(std::span<const std::uint8_t> bytes);

  const JpegHeader& header() const { return header_; }
  std::span<const std::uint8_t> bytes() const { return frame_.bytes(); }
  // The same as the movie stores them, the end marker's D9 included.
  std::span<const std::uint8_t> stored_bytes() const { return frame_.stored_bytes(); }

  // Decompresses at full size on first use and keeps the result. A failure
  // is thrown that one time only; from then on there is nothing to show
  // (nullptr), at any size.
  const DecodedBitmap* Bitmap();
  // The same at 1/`scale` of the size (see ScreenScale), kept until another
  // scale is asked for; the full-size pixels when those were decoded. Its
  // pixels stay where they are while the full size is decoded.
  const DecodedBitmap* Bitmap(int scale);
  // The same, handed over for another owner: the picture keeps none of it.
  // A bitmap of no pixels when the decode failed before.
  DecodedBitmap TakeBitmap(int scale);
  bool IsDecoded() const { return state_ == State::kDecoded; }
  // What the failed decode said; empty while none has failed.
  const std::string& DecodeError() const { return decode_error_; }

  // Takes the pixel storage of the picture before it, for its own decode.
  void ReusePixelsOf(JpegPicture& previous);

 private:
  enum class State { kCompressed, kDecoded, kFailed };

  JpegPicture(FrameStream frame, std::unique_ptr<JpegDecoder> decoder)
      : frame_(std::move(frame)), decoder_(std::move(decoder)), header_(decoder_->header()) {}

  // Decodes into `into` at `scale`, with the decompressor that read the
  // header if it is still here, else with a new one.
  void Decode(DecodedBitmap& into, int scale);

  FrameStream frame_;
  std::unique_ptr<JpegDecoder> decoder_;  // until the first decode
  JpegHeader header_;
  State state_ = State::kCompressed;  // of the picture at any size
  DecodedBitmap full_;
  DecodedBitmap scaled_;
  bool full_decoded_ = false;
  int scaled_at_ = 0;  // the scale of scaled_'s pixels; 0: none
  std::string decode_error_;
};

}  // namespace velmora
