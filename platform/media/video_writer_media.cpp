/*
 * Implements VideoWriter over the media module. Create checks for the module and the encoder,
 * makes an AviOutput and passes it to open_video_file. The other calls forward to the returned
 * VideoFile, while SystemError reads the kept AviOutput. ScopedMissingVideoEncoders makes
 * VideoEncoderPresent answer false while it lives.
 */
#include <cerrno>

#include "platform/media/media_loader.h"
#include "platform/posix/avi_output.h"
#include "platform/video_writer.h"

namespace velmora {
namespace {

bool g_encoders_missing = false;

}  // namespace

ScopedMissingVideoEncoders::ScopedMissingVideoEncoders() {
  g_encoders_missing = true;
}

ScopedMissingVideoEncoders::~ScopedMissingVideoEncoders() {
  g_encoders_missing = false;
}

VideoWriter::VideoWriter(std::unique_ptr<media::VideoFile> file, const AviOutput& output)
    : file_(std::move(file)), output_(output) {}

VideoWriter::~VideoWriter() = default;

int VideoWriter::Create(const std::string& path, const VideoFileRequest& request,
                        std::unique_ptr<VideoWriter>& writer) {
  writer.reset();
  const media::Module* module = MediaModule();
  if (module == nullptr) {
    errno = ELIBBAD;  // the loader has said why, once
    return kAviErrorFileOpen;
  }
  // This check comes before AviOutput::Create, so a missing encoder leaves no part file behind.
  if (!VideoEncoderPresent(request.codec)) return kAviErrorNoCompressor;
  std::unique_ptr<AviOutput> output = AviOutput::Create(path);
  if (!output) return kAviErrorFileOpen;
  const AviOutput& observed = *output;
  int result = kAviOk;
  std::unique_ptr<media::VideoFile> file =
      module->open_video_file(std::move(output), request, result);
  if (!file) {
    // The module reports only a result code, so errno is derived from it. A write failure counts
    // as a full disk, and anything else as an invalid request.
    errno = result == kAviErrorWrite ? ENOSPC : EINVAL;
    return result;
  }
  writer.reset(new VideoWriter(std::move(file), observed));
  return kAviOk;
}

int VideoWriter::WriteJpeg(std::span<const std::uint8_t> bytes) {
  return file_->WriteJpeg(bytes);
}

int VideoWriter::Finish(bool place_short_file, bool place_empty_file) {
  return file_->Finish(place_short_file, place_empty_file);
}

bool VideoWriter::Placed() const {
  return file_->Placed();
}

std::int64_t VideoWriter::FramesTaken() const {
  return file_->FramesTaken();
}

std::int64_t VideoWriter::FramesInFile() const {
  return file_->FramesInFile();
}

int VideoWriter::SystemError() const {
  return output_.Error();
}

bool VideoEncoderPresent(VideoCodec codec) {
  const media::Module* module = MediaModule();
  // The flag is tested first, so while it is set the module is not even loaded.
  return !g_encoders_missing && module != nullptr && module->video_encoder_present(codec);
}

}  // namespace velmora
