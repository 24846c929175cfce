#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/avi_writer.h"
#include "platform/video_format.h"

namespace velmora {
namespace media {
class VideoFile;
}
class AviOutput;

// What a video file is made of: its container and codec, the pictures'
// size, the rate as rate / scale frames per second, and a quality from 0
// to 100.
struct VideoFileRequest {
  VideoContainer container = VideoContainer::kMp4;
  VideoCodec codec = VideoCodec::kH264;
  int width = 0;
  int height = 0;
  std::int32_t rate = 25;
  std::uint32_t scale = 1;
  int quality = 75;
};

// An MP4, WebM or animated WebP file of JPEG frames, made beside its place as a hidden
// ".part" and moved there when finished, as AVI files are; a full disk
// finishes the file with the frames it took. Results are the AVI writer's
// numbers.
class VideoWriter {
 public:
  // kAviErrorFileOpen when the place cannot take a file (errno says why),
  // kAviErrorNoCompressor when this system's FFmpeg lacks the encoder,
  // kAviErrorBadFormat when the encoder or the container refuses the
  // pictures' size or rate.
  static int Create(const std::string& path, const VideoFileRequest& request,
                    std::unique_ptr<VideoWriter>& writer);
  ~VideoWriter();
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  // One frame from its JPEG bytes, decoded as FFmpeg's own command line
  // decodes them and scaled to the file's size where it has another. A
  // frame that cannot be decoded repeats the one before: kAviErrorBadFormat,
  // and nothing written, when there is none.
  int WriteJpeg(std::span<const std::uint8_t> bytes);
  // Drains the encoder, finishes the file and moves it into its place:
  // kAviErrorWrite when it could not, and the place is then as it was. A
  // file the disk filled before the encoder's last frames were in takes its
  // place only when `place_short_file`, one of no frames only when
  // `place_empty_file`.
  [[nodiscard]] int Finish(bool place_short_file = true, bool place_empty_file = true);
  bool Placed() const;
  // The frames given to the encoder.
  std::int64_t FramesTaken() const;
  // The frames the file holds: an encoder keeps frames back, and those
  // the disk had no room for are not in it.
  std::int64_t FramesInFile() const;
  int SystemError() const;

 private:
  VideoWriter(std::unique_ptr<media::VideoFile> file, const AviOutput& output);
  std::unique_ptr<media::VideoFile> file_;
  const AviOutput& output_;
};

// Whether this system's FFmpeg has the codec's encoder. Loads the media
// module.
bool VideoEncoderPresent(VideoCodec codec);

// Tests see a system whose FFmpeg has none of the video encoders.
class ScopedMissingVideoEncoders {
 public:
  ScopedMissingVideoEncoders();
  ~ScopedMissingVideoEncoders();
  ScopedMissingVideoEncoders(const ScopedMissingVideoEncoders&) = delete;
  ScopedMissingVideoEncoders& operator=(const ScopedMissingVideoEncoders&) = delete;
};

}  // namespace velmora
