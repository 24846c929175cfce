#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace velmora {

// The codecs of today's shared video files, and the containers they go in.
enum class VideoCodec { kH264, kVp9, kAv1, kWebp };
enum class VideoContainer { kMp4, kWebm, kWebp };

struct VideoCodecInfo {
  VideoCodec codec;
  std::string_view word;     // as the command line takes it: "h264"
  std::string_view name;     // as the window shows it: "H.264"
  std::string_view encoder;  // FFmpeg's encoder
  // The encoder's constant-quality setting at quality 100, 75 and 0: CRF,
  // or, for WebP, its own 0 to 100 quality.
  int best;
  int usual;
  int worst;
  // 4:2:0 pictures of these encoders need even sides: an odd last row or
  // column is left out.
  bool even_sides;
  int smallest_side;
  int largest_side;
};

std::span<const VideoCodecInfo> VideoCodecs();
const VideoCodecInfo& VideoCodecOf(VideoCodec codec);
std::optional<VideoCodec> VideoCodecNamed(std::string_view word);

// The encoder's own setting for a quality from 0 (smallest file) to 100
// (best picture), 75 giving what the encoder gives by default: linear on
// either side of that.
int EncoderSetting(VideoCodec codec, int quality);

// FFmpeg's muxer for a container.
std::string_view MuxerName(VideoContainer container);

}  // namespace velmora
