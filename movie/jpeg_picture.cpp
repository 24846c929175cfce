/*
 * Reads a frame's header at load and decodes its pixels on demand, caching one full-size and one
 * scaled bitmap. The decompressor that read the header serves only the first decode; later decodes
 * build a new decompressor from the kept frame bytes. Once a decode throws, the picture stays
 * failed and every Bitmap call returns null.
 */
#include "movie/jpeg_picture.h"

#include <cstring>
#include <utility>

namespace velmora {

JpegPicture JpegPicture::Load(FrameStream frame) {
  auto decoder = std::make_unique<JpegDecoder>(frame.bytes());
  return JpegPicture(std::move(frame), std::move(decoder));
}

JpegPicture JpegPicture::Load(std::span<const std::uint8_t> bytes) {
  // The copy lives in a window buffer, so the bytes last as long as the FrameStream viewing them;
  // memcpy is skipped on empty input, whose data pointer may be null.
  WindowBuffer copy = std::make_shared_for_overwrite<std::uint8_t[]>(bytes.size());
  if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
  const Bytes view(copy.get(), bytes.size());
  return Load(FrameStream(std::move(copy), view));
}

const DecodedBitmap* JpegPicture::Bitmap() {
  if (state_ == State::kFailed) return nullptr;
  if (full_decoded_) return &full_;
  Decode(full_, 1);
  full_decoded_ = true;
  return &full_;
}

const DecodedBitmap* JpegPicture::Bitmap(int scale) {
  // Scale 1, an existing full decode or a failure all take the full-size path, so full pixels once
  // made are served at every scale.
  if (scale == 1 || full_decoded_ || state_ == State::kFailed) return Bitmap();
  if (scaled_at_ == scale) return &scaled_;
  Decode(scaled_, scale);
  scaled_at_ = scale;
  return &scaled_;
}

void JpegPicture::Decode(DecodedBitmap& into, int scale) {
  // Marked failed before decoding so that a throw leaves it failed; the
  // decompressor goes either way.
  state_ = State::kFailed;
  try {
    const std::unique_ptr<JpegDecoder> decoder =
        decoder_ ? std::move(decoder_) : std::make_unique<JpegDecoder>(frame_.bytes());
    decoder->Decode(into, scale);
  } catch (const std::exception& error) {
    decode_error_ = error.what();
    throw;
  }
  state_ = State::kDecoded;
}

void JpegPicture::ReusePixelsOf(JpegPicture& previous) {
  if (state_ != State::kCompressed) return;
  for (auto [mine, theirs] : {std::pair{&full_, &previous.full_}, {&scaled_, &previous.scaled_}}) {
    if (theirs->capacity <= mine->capacity) continue;
    mine->pixels = std::move(theirs->pixels);
    mine->capacity = theirs->capacity;
    theirs->capacity = 0;
    previous.state_ = State::kFailed;  // nothing of its pixels is left to show
  }
}

DecodedBitmap JpegPicture::TakeBitmap(int scale) {
  const DecodedBitmap* decoded = Bitmap(scale);
  if (decoded == nullptr) return {};
  // The member to move from is picked by the address Bitmap returned; both caches are then marked
  // empty while state_ stays decoded.
  DecodedBitmap taken = std::move(decoded == &full_ ? full_ : scaled_);
  full_decoded_ = false;
  scaled_at_ = 0;
  return taken;
}

}  // namespace velmora
