#include "movie/jpeg_picture.h"

#include <cstring>

namespace velmora {

JpegPicture JpegPicture::Load(FrameStream frame) {
  auto decoder = std::make_unique<JpegDecoder>(frame.bytes());
  return JpegPicture(std::move(frame), std::move(decoder));
}

JpegPicture JpegPicture::Load(std::span<const std::uint8_t> bytes) {
  WindowBuffer copy = std::make_shared_for_overwrite<std::uint8_t[]>(bytes.size());
  if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
  const Bytes view(copy.get(), bytes.size());
  return Load(FrameStream(std::move(copy), view));
}

const DecodedBitmap* JpegPicture::Bitmap() {
  switch (state_) {
    case State::kDecoded:
      return &bitmap_;
    case State::kFailed:
      return nullptr;
    case State::kCompressed:
      break;
  }
  // Marked failed before decoding so that a throw leaves it failed; the
  // decompressor goes either way.
  state_ = State::kFailed;
  const std::unique_ptr<JpegDecoder> decoder = std::move(decoder_);
  try {
    decoder->Decode(bitmap_);
  } catch (const std::exception& error) {
    decode_error_ = error.what();
    throw;
  }
  state_ = State::kDecoded;
  return &bitmap_;
}

void JpegPicture::ReusePixelsOf(JpegPicture& previous) {
  if (state_ != State::kCompressed || previous.bitmap_.capacity <= bitmap_.capacity) return;
  bitmap_.pixels = std::move(previous.bitmap_.pixels);
  bitmap_.capacity = previous.bitmap_.capacity;
  previous.bitmap_.capacity = 0;
  previous.state_ = State::kFailed;  // nothing of its pixels is left to show
}

}  // namespace velmora
