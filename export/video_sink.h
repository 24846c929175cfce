#pragma once

#include <memory>
#include <string>

#include "export/frame_rate.h"
#include "export/frame_sink.h"
#include "platform/video_writer.h"

namespace velmora {

// The codec a video file is written with, and its quality from 0 to 100.
struct VideoChoice {
  VideoCodec codec = VideoCodec::kH264;
  int quality = 75;
};

struct VideoSinkOptions {
  VideoContainer container = VideoContainer::kMp4;
  VideoChoice choice;
  FrameRate rate;
  // Whether a file of no frames, or one whose disk took no more, still
  // takes its place; without, the place is left as it was.
  bool place_empty_file = true;
  bool place_failed_file = true;
};

// An MP4, WebM or animated WebP file of the frames, made from their own
// bytes (the export decodes nothing for it), at the size of the first
// frame that can be read: later frames of another size are scaled to it,
// and a damaged frame repeats the one before.
class VideoSink final : public FrameSink {
 public:
  VideoSink(std::string path, VideoSinkOptions options);
  ~VideoSink() override;

  bool NeedsPixels() const override { return false; }
  SinkStart Start(const SinkFrame& first) override;
  QString Description() const override;
  bool FormatTaken() const override { return writer_ != nullptr; }
  SinkWrite Write(const SinkFrame& frame) override;
  SinkFinish Finish() override;
  SinkReport Report() const override { return report_; }

 private:
  SinkStart Open(std::span<const std::uint8_t> bytes);

  std::string path_;
  VideoSinkOptions options_;
  std::unique_ptr<VideoWriter> writer_;
  bool opened_ = false;  // a file was asked for
  bool refused_ = false;
  SinkReport report_;
};

}  // namespace velmora
