#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "export/frame_sink.h"
#include "platform/avi_writer.h"

namespace velmora {

// What an AVI export asks of the person as it starts.
class CodecChooser {
 public:
  virtual ~CodecChooser() = default;
  // The codec for pictures of this size; a handler of 0 when none was chosen.
  virtual AviCompressOptions Choose(AviFrameSize size) = 0;
  // A codec the program does not know: true to write uncompressed frames
  // instead, false to abandon the export.
  virtual bool FallBackToUncompressed() = 0;
};

struct AviSinkOptions {
  bool ask_for_codec = true;  // else uncompressed frames, with nothing asked
  // Frames per second as the file holds them: rate / scale.
  std::int32_t frames_per_second = 1;
  std::uint32_t frame_scale = 1;
  // Whether a file of no frames, or one whose disk took no more, still
  // takes its place; without, the place is left as it was.
  bool place_empty_file = true;
  bool place_failed_file = true;
};

// An AVI file of the frames: its format, the stream's, comes from the first
// frame as a bitmap file gives it, and every frame is cut to that layout.
class AviSink : public FrameSink {
 public:
  AviSink(std::string path, AviSinkOptions options, CodecChooser& chooser);
  ~AviSink() override;

  SinkStart Start(const SinkFrame& first) override;
  QString Description() const override { return description_; }
  bool FormatTaken() const override { return format_taken_; }
  SinkWrite Write(const SinkFrame& frame) override;
  SinkFinish Finish() override;

  // The status bar's name of a codec, by its code compared byte for byte;
  // nothing for a code the program does not know.
  static std::optional<QString> CodecName(std::uint32_t handler);

  SinkReport Report() const override { return {frames_written_, system_error_, placed_, path_}; }

 private:
  void Abandon();
  // Whether the frame goes straight to the codec: a colour frame of the
  // first frame's size, for a codec's stream.
  bool GoesStraight(const DecodedBitmap& frame) const;

  std::string path_;
  AviSinkOptions options_;
  CodecChooser& chooser_;
  std::unique_ptr<AviWriter> writer_;
  std::vector<std::uint8_t> format_;
  std::vector<std::uint8_t> pixels_;  // the last frame written, in the first's layout,
  bool pixels_behind_ = false;        // unless frames went straight to the codec since
  bool straight_ = false;             // a codec takes the first frame's colour pixels
  int first_width_ = 0;
  int first_height_ = 0;
  std::size_t pixel_offset_ = 0;
  QString description_;
  bool format_taken_ = false;
  int frames_written_ = 0;
  bool refused_ = false;
  bool placed_ = false;
  int system_error_ = 0;
};

}  // namespace velmora
