#include "export/video_sink.h"

#include <cerrno>

#include "movie/jpeg_decoder.h"

namespace velmora {

VideoSink::VideoSink(std::string path, VideoSinkOptions options)
    : path_(std::move(path)), options_(options) {
  report_.last_place = path_;
}

VideoSink::~VideoSink() = default;

QString VideoSink::Description() const {
  const std::string_view name = VideoCodecOf(options_.choice.codec).name;
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

SinkStart VideoSink::Start(const SinkFrame& first) {
  return Open(first.bytes);
}

// The file takes the size of the first frame whose header can be read;
// without a file, or when the place cannot take one, the first write is
// refused, which ends the export.
SinkStart VideoSink::Open(std::span<const std::uint8_t> bytes) {
  if (writer_ || opened_) return SinkStart::kWriting;
  VideoFileRequest request;
  try {
    const JpegHeader header = JpegDecoder(bytes).header();
    request.width = header.width;
    request.height = header.height;
  } catch (const std::exception&) {
    return SinkStart::kWriting;  // a damaged frame: the next one may open the file
  }
  opened_ = true;
  request.container = options_.container;
  request.codec = options_.choice.codec;
  request.quality = options_.choice.quality;
  request.rate = options_.rate.rate;
  request.scale = options_.rate.scale;
  const int created = VideoWriter::Create(path_, request, writer_);
  if (created == kAviErrorNoCompressor || created == kAviErrorBadFormat ||
      created == kAviErrorBadParameter) {
    return SinkStart::kUnsuitable;
  }
  if (created != kAviOk) report_.system_error = errno;
  return SinkStart::kWriting;
}

SinkWrite VideoSink::Write(const SinkFrame& frame) {
  if (!opened_ && Open(frame.bytes) == SinkStart::kUnsuitable) return SinkWrite::kBroken;
  // Frames before the first that could be read have nothing to stand in
  // for them.
  if (!opened_) return SinkWrite::kWritten;
  if (!writer_ || refused_) return SinkWrite::kRefused;
  const int written = writer_->WriteJpeg(frame.bytes);
  if (written == kAviOk || written == kAviErrorBadFormat) return SinkWrite::kWritten;
  refused_ = true;
  if (report_.system_error == 0) report_.system_error = writer_->SystemError();
  return SinkWrite::kRefused;
}

SinkFinish VideoSink::Finish() {
  if (!writer_) return SinkFinish::kNothingToPlace;
  const std::int64_t taken = writer_->FramesTaken();
  if ((taken == 0 && !options_.place_empty_file) || (refused_ && !options_.place_failed_file)) {
    writer_.reset();  // the place stays as it was
    return SinkFinish::kNothingToPlace;
  }
  const int finished = writer_->Finish(options_.place_failed_file, options_.place_empty_file);
  report_.placed = finished == kAviOk && writer_->Placed();
  report_.frames = static_cast<int>(writer_->FramesInFile());
  // The encoder holds frames back until it is drained: a disk that filled
  // then kept them out, and the file is short of what was written.
  const bool short_of_frames = report_.placed && report_.frames < taken;
  if ((finished != kAviOk || short_of_frames) && report_.system_error == 0) {
    report_.system_error = writer_->SystemError() != 0 ? writer_->SystemError() : ENOSPC;
  }
  writer_.reset();
  if (finished != kAviOk) return SinkFinish::kFailed;
  if (!report_.placed) return SinkFinish::kNothingToPlace;
  return short_of_frames && !refused_ ? SinkFinish::kPlacedShort : SinkFinish::kPlaced;
}

}  // namespace velmora
