#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/avi_format.h"

extern "C" {
struct AVCodecContext;
struct AVCodecParameters;
struct AVFrame;
struct AVPacket;
struct SwsContext;
}

namespace velmora {

struct CodecContextFree {
  void operator()(AVCodecContext* context) const;
};
struct FrameFree {
  void operator()(AVFrame* frame) const;
};
struct ScalerFree {
  void operator()(SwsContext* scaler) const;
};
struct PacketFree {
  void operator()(AVPacket* packet) const;
};
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
PacketPtr NewPacket();

// Takes each packet an encoder makes; kAviOk or an error, which stops it.
using PacketSink = std::function<int(AVPacket&)>;

// One of the codecs, fed the bitmaps as the export gives them.
class AviEncoder {
 public:
  // Throws AviError when the codec cannot take the format; nothing when the
  // handler names no codec of ours.
  static std::unique_ptr<AviEncoder> Open(const AviCompressOptions& options,
                                          const BitmapFormat& format, int rate, int scale);

  void FillParameters(AVCodecParameters& parameters) const;
  int Encode(std::span<const std::uint8_t> pixels, std::int64_t index, const PacketSink& sink);
  // Whether a picture can go straight to the codec: one of the format's
  // size, for a 24-bit format.
  bool Takes(const AviPicture& picture) const;
  // A picture it takes.
  int EncodePicture(const AviPicture& picture, std::int64_t index, const PacketSink& sink);
  // The last frame converted, again, once there is one.
  bool HasFrame() const { return has_frame_; }
  int EncodeAgain(std::int64_t index, const PacketSink& sink) { return Send(index, sink); }
  // The last frame converted, back to the format's bitmap.
  bool LastFrameBitmap(std::span<std::uint8_t> into) const;
  int Flush(const PacketSink& sink);
  // The time base of the packets it makes.
  int TimeBaseNumerator() const;
  int TimeBaseDenominator() const;

 private:
  AviEncoder() = default;
  int Drain(const PacketSink& sink);
  int Send(std::int64_t index, const PacketSink& sink);

  BitmapFormat format_;
  std::uint32_t handler_ = 0;
  std::unique_ptr<AVCodecContext, CodecContextFree> context_;
  std::unique_ptr<AVFrame, FrameFree> frame_;
  std::unique_ptr<SwsContext, ScalerFree> scaler_;               // from the format's bitmap
  std::unique_ptr<SwsContext, ScalerFree> picture_scaler_;       // from BGRX, made on first use
  mutable std::unique_ptr<SwsContext, ScalerFree> back_scaler_;  // to the bitmap, on first use
  bool has_frame_ = false;
  PacketPtr packet_;
  std::vector<std::uint8_t> padded_;  // the frame, with room for the converter to read past it
  mutable std::vector<std::uint8_t> back_rows_;  // the last frame given back, top-down
};

}  // namespace velmora
