/*
 * Answers codec lookups from one constant table, with one row per codec: by enum, by command-line
 * word, or as the whole list. The row's best, usual and worst values turn a 0 to 100 quality into
 * the encoder's own setting by interpolating linearly on either side of 75. A switch names the
 * FFmpeg muxer for each container.
 */
#include "platform/video_format.h"

#include <algorithm>
#include <cmath>

namespace velmora {
namespace {

constexpr VideoCodecInfo kCodecs[] = {
    {VideoCodec::kH264, "h264", "H.264", "libx264", 10, 23, 51, true, 2, 16384},
    {VideoCodec::kVp9, "vp9", "VP9", "libvpx-vp9", 15, 31, 63, false, 2, 16384},
    {VideoCodec::kAv1, "av1", "AV1", "libsvtav1", 15, 35, 63, true, 64, 16384},
    {VideoCodec::kWebp, "webp", "WebP", "libwebp", 100, 75, 0, false, 1, 16383},
};

}  // namespace

std::span<const VideoCodecInfo> VideoCodecs() {
  return kCodecs;
}

const VideoCodecInfo& VideoCodecOf(VideoCodec codec) {
  for (const VideoCodecInfo& info : kCodecs) {
    if (info.codec == codec) return info;
  }
  // An enum value with no row falls back to the first row, H.264's.
  return kCodecs[0];
}

std::optional<VideoCodec> VideoCodecNamed(std::string_view word) {
  for (const VideoCodecInfo& info : kCodecs) {
    if (info.word == word) return info.codec;
  }
  return std::nullopt;
}

int EncoderSetting(VideoCodec codec, int quality) {
  const VideoCodecInfo& info = VideoCodecOf(codec);
  // Out-of-range qualities are clamped, so -5 acts as 0 and 120 as 100; the double keeps the
  // division's fraction until rounding.
  const double q = std::clamp(quality, 0, 100);
  // H.264 at 90 gives 23 + (10 - 23) * 15 / 25 = 15.2, rounded to 15; at 0 it gives 51. WebP at 50
  // gives 75 - 75 * 25 / 75 = 50.
  const double setting = q >= 75 ? info.usual + (info.best - info.usual) * (q - 75) / 25
                                 : info.usual + (info.worst - info.usual) * (75 - q) / 75;
  return static_cast<int>(std::lround(setting));
}

std::string_view MuxerName(VideoContainer container) {
  switch (container) {
    case VideoContainer::kMp4:
      return "mp4";
    case VideoContainer::kWebm:
      return "webm";
    case VideoContainer::kWebp:
      return "webp";
  }
  // Reached only for a value outside the enum's named ones.
  return "mp4";
}

}  // namespace velmora
