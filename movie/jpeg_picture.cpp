#include "movie/jpeg_picture.h"

namespace velmora {

JpegPicture JpegPicture::Load(std::span<const std::uint8_t> bytes) {
  return Load(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

JpegPicture JpegPicture::Load(std::vector<std::uint8_t>&& bytes) {
  const JpegHeader header = ReadJpegHeader(bytes);
  return JpegPicture(std::move(bytes), header);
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
  // Marked failed before decoding so that a throw leaves it failed.
  state_ = State::kFailed;
  bitmap_ = DecodeJpeg(bytes_, header_);
  state_ = State::kDecoded;
  return &bitmap_;
}

}  // namespace velmora
