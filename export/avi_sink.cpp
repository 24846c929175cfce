#include "export/avi_sink.h"

#include <cerrno>

#include "movie/bitmap_file.h"

namespace velmora {
namespace {

constexpr char kUncompressedName[] = "Full Frames (Uncompressed)";

struct NamedCodec {
  std::uint32_t handler;
  const char* text;
};

constexpr NamedCodec kCodecNames[] = {
    {FourCC("DIB "), kUncompressedName},         {FourCC("mp42"), "Microsoft MPEG-4"},
    {FourCC("mpg4"), "Microsoft MPEG-4"},        {FourCC("msvc"), "Microsoft Video 1"},
    {FourCC("m263"), "Microsoft H.263"},         {FourCC("iv50"), "Indeo Video 5.10"},
    {FourCC("cvid"), "Cinepak Codec by Radius"}, {FourCC("iv32"), "Intel Indeo Video R3.2"},
    {FourCC("iv41"), "Intel Indeo Video 4.5"},
};

}  // namespace

AviSink::AviSink(std::string path, AviSinkOptions options, CodecChooser& chooser)
    : path_(std::move(path)), options_(options), chooser_(chooser) {}

AviSink::~AviSink() = default;

std::optional<QString> AviSink::CodecName(std::uint32_t handler) {
  for (const NamedCodec& codec : kCodecNames) {
    if (codec.handler == handler) return QString(codec.text);
  }
  return std::nullopt;
}

// Without a picture, or without a file or a stream, the sink starts with
// nowhere to write: its first write is refused, which ends the export.
SinkStart AviSink::Start(const SinkFrame& start) {
  const DecodedBitmap* const first = start.pixels;
  if (first == nullptr) return SinkStart::kWriting;
  const BitmapLayout layout = LayoutOfBitmapFile(*first);
  frames_written_ = 0;
  refused_ = false;
  placed_ = false;
  system_error_ = 0;
  if (AviWriter::Create(path_, writer_) != kAviOk) {
    system_error_ = errno;
    return SinkStart::kWriting;
  }
  pixel_offset_ = layout.pixel_offset;
  format_ = layout.format;
  pixels_.assign(layout.image_size, 0);
  // The picture a damaged first frame leaves in its place.
  CopyBitmapFile(*first, pixel_offset_, pixels_);
  first_width_ = first->width;
  first_height_ = first->height;

  AviStreamInfo info;
  info.type = kStreamTypeVideo;
  info.scale = options_.frame_scale;
  info.rate = options_.frames_per_second;
  info.suggested_buffer_size = static_cast<std::uint32_t>(layout.image_size);
  info.frame_right = layout.width;
  info.frame_bottom = layout.height;
  AviCompressOptions codec;
  codec.handler = kUncompressedFrames;
  if (writer_->AddVideoStream(info) == kAviOk) {
    if (options_.ask_for_codec) codec = chooser_.Choose(writer_->FrameSize());
    if (codec.handler == 0) {
      Abandon();
      return SinkStart::kAbandoned;
    }
    if (const std::optional<QString> name = CodecName(codec.handler)) {
      description_ = *name;
    } else if (chooser_.FallBackToUncompressed()) {
      codec.handler = kUncompressedFrames;
      description_ = kUncompressedName;
    } else {
      Abandon();
      return SinkStart::kAbandoned;
    }
  }
  // A refused codec or format is not said here: the stream then takes no
  // frames, and the first write says so.
  try {
    format_taken_ = writer_->ChooseCodec(codec) == kAviOk && writer_->SetFormat(format_) == kAviOk;
  } catch (const std::exception&) {
    return SinkStart::kUnsuitable;
  }
  straight_ = format_taken_ && codec.handler != kUncompressedFrames && !first->grey();
  pixels_behind_ = false;
  return SinkStart::kWriting;
}

bool AviSink::GoesStraight(const DecodedBitmap& frame) const {
  return straight_ && !frame.grey() && frame.width == first_width_ && frame.height == first_height_;
}

void AviSink::Abandon() {
  writer_.reset();  // the place stays as it was
  format_.clear();
  pixels_.clear();
}

// Every frame is cut to the first frame's layout: its pixels are read from
// where the first frame's were in its bitmap file, no further than the
// first frame's size; a shorter frame leaves the rest as it was.
//
// A colour frame of the first's size goes to a codec in one conversion,
// from its own pixels: what the bitmap would have given the codec. The
// bitmap is then behind, until a frame needs it: a damaged frame repeats
// the codec's last picture, and a frame of another layout is laid over
// that picture as the codec gives it back.
SinkWrite AviSink::Write(const SinkFrame& given) {
  const DecodedBitmap* const frame = given.pixels;
  if (!writer_) return SinkWrite::kRefused;
  try {
    int written = kAviOk;
    if (frame != nullptr && GoesStraight(*frame)) {
      written = writer_->WritePicture(
          {{frame->pixels.get(), static_cast<std::size_t>(frame->ByteCount())},
           frame->width,
           frame->height,
           frame->stride});
      pixels_behind_ = pixels_behind_ || written == kAviOk;
    } else if (frame == nullptr && pixels_behind_) {
      written = writer_->RepeatFrame();
    } else {
      if (pixels_behind_) {
        writer_->LastFrameBitmap(pixels_);
        pixels_behind_ = false;
      }
      if (frame != nullptr) CopyBitmapFile(*frame, pixel_offset_, pixels_);
      written = writer_->WriteFrame(pixels_);
    }
    if (written != kAviOk) {
      if (!refused_ && written == kAviErrorWrite && writer_->FilledWithFrameKept()) {
        ++frames_written_;
      }
      refused_ = true;
      if (system_error_ == 0) system_error_ = writer_->SystemError();
      return SinkWrite::kRefused;
    }
    ++frames_written_;
    return SinkWrite::kWritten;
  } catch (const std::exception&) {
    return SinkWrite::kBroken;
  }
}

SinkFinish AviSink::Finish() {
  if (!writer_) return SinkFinish::kNothingToPlace;
  if ((frames_written_ == 0 && !options_.place_empty_file) ||
      (refused_ && !options_.place_failed_file)) {
    Abandon();
    return SinkFinish::kNothingToPlace;
  }
  const int finished = writer_->Finish();
  if (finished != kAviOk && system_error_ == 0) system_error_ = writer_->SystemError();
  const bool placed = writer_->Placed();
  placed_ = finished == kAviOk && placed;
  writer_.reset();
  format_.clear();
  pixels_.clear();
  if (finished != kAviOk) return SinkFinish::kFailed;
  return placed ? SinkFinish::kPlaced : SinkFinish::kNothingToPlace;
}

}  // namespace velmora
