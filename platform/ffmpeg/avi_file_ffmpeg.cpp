#include <cstring>

#include "platform/ffmpeg/avi_encoder.h"
#include "platform/ffmpeg/avi_file.h"
#include "platform/ffmpeg/muxer_io.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace velmora {
namespace {

// Room for the index a frame adds, in the AVI index and the OpenDML one,
// and for the headers the file is finished with.
constexpr std::int64_t kIndexBytesPerFrame = 32;
constexpr std::int64_t kFinishingBytes = std::int64_t{64} << 10;

void NoFree(void*, std::uint8_t*) {}

// The file: its one stream, the codec its frames go through, the muxer,
// and where its bytes go.
class File : public media::AviFile {
 public:
  explicit File(std::unique_ptr<media::AviBytes> output) : output_(std::move(output)) {}
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  int Open() {
    AVFormatContext* context = nullptr;
    if (avformat_alloc_output_context2(&context, nullptr, "avi", nullptr) < 0) {
      return kAviErrorFileOpen;
    }
    context_.reset(context);
    io_ = WritingIo(*output_, /*direct=*/true);  // frames are large
    if (!io_) return kAviErrorFileOpen;
    context_->pb = io_.get();
    context_->flags |= AVFMT_FLAG_CUSTOM_IO;
    return kAviOk;
  }

  int AddStream(const AviStreamInfo& info) override {
    if (stream_ != nullptr) return kAviErrorBadParameter;  // one stream a file
    if (info.type != kStreamTypeVideo || info.rate <= 0 || info.scale == 0 ||
        std::int64_t{info.rate} > std::int64_t{kAviLargestRate} * info.scale ||
        info.frame_right <= info.frame_left || info.frame_bottom <= info.frame_top) {
      return kAviErrorBadParameter;
    }
    stream_ = avformat_new_stream(context_.get(), nullptr);
    if (stream_ == nullptr) return kAviErrorFileOpen;
    info_ = info;
    stream_->time_base = AVRational{static_cast<int>(info.scale), info.rate};
    stream_->avg_frame_rate = AVRational{info.rate, static_cast<int>(info.scale)};
    return kAviOk;
  }

  AviFrameSize FrameSize() const override {
    return {info_.frame_right - info_.frame_left, info_.frame_bottom - info_.frame_top};
  }
  bool Placed() const override { return placed_; }

  // A codec was chosen: from now on the file is to be finished.
  int ChooseCodec(const AviCompressOptions& options) override {
    if (stream_ == nullptr) return kAviErrorBadParameter;
    if (!FindAviCodec(options.handler)) return kAviErrorNoCompressor;
    options_ = options;
    adopted_ = true;
    return kAviOk;
  }

  int SetFormat(std::span<const std::uint8_t> header) override {
    if (!adopted_) return kAviErrorBadParameter;
    const std::optional<BitmapFormat> format = ParseBitmapFormat(header);
    if (!format || header_written_) return kAviErrorBadFormat;  // fixed once
    if (options_.handler == kUncompressedFrames) {
      format_ = format;
      return StartUncompressed(*format);
    }
    encoder_ = AviEncoder::Open(options_, *format, info_.rate, static_cast<int>(info_.scale));
    if (!encoder_) return kAviErrorNoCompressor;
    format_ = format;
    return StartEncoded(*encoder_);
  }

  int WriteFrame(std::span<const std::uint8_t> pixels) override {
    if (!format_) return kAviErrorBadParameter;
    const std::int64_t index = frames_++;
    return encoder_ ? encoder_->Encode(pixels, index, Sink()) : MuxBitmap(pixels, *format_, index);
  }

  int WritePicture(const AviPicture& picture) override {
    if (!format_) return kAviErrorBadParameter;
    if (!encoder_ || !encoder_->Takes(picture)) return kAviErrorBadFormat;
    return encoder_->EncodePicture(picture, frames_++, Sink());
  }

  int RepeatFrame() override {
    if (!encoder_ || !encoder_->HasFrame()) return kAviErrorBadParameter;
    return encoder_->EncodeAgain(frames_++, Sink());
  }

  bool LastFrameBitmap(std::span<std::uint8_t> into) const override {
    return encoder_ && encoder_->LastFrameBitmap(into);
  }

  // Frames go in as given: rows bottom-up, as the flipped_raw_rgb option of
  // the muxer keeps them.
  int StartUncompressed(const BitmapFormat& format) {
    AVCodecParameters& parameters = *stream_->codecpar;
    parameters.codec_type = AVMEDIA_TYPE_VIDEO;
    parameters.codec_id = AV_CODEC_ID_RAWVIDEO;
    parameters.codec_tag = 0;
    parameters.width = format.width;
    parameters.height = format.height;
    parameters.bits_per_coded_sample = format.bits;
    parameters.format = format.bits == 8 ? AV_PIX_FMT_PAL8 : AV_PIX_FMT_BGR24;
    return WriteHeader();
  }

  int StartEncoded(const AviEncoder& encoder) {
    encoder.FillParameters(*stream_->codecpar);
    return WriteHeader();
  }

  // One packet, whose time stamps count in `numerator / denominator`.
  int Mux(AVPacket& packet, int numerator, int denominator) {
    if (!header_written_ || failed_ || output_->DiskFull()) return kAviErrorWrite;
    const std::int64_t needed =
        packet.size + kIndexBytesPerFrame * (packets_ + 1) + kFinishingBytes;
    if (!output_->HoldBack(needed)) return kAviErrorWrite;
    packet.stream_index = stream_->index;
    av_packet_rescale_ts(&packet, AVRational{numerator, denominator}, stream_->time_base);
    const int written = av_write_frame(context_.get(), &packet);
    if (written >= 0) avio_flush(context_->pb);
    if (written < 0 || context_->pb->error < 0) {
      failed_ = true;
      return kAviErrorWrite;
    }
    ++packets_;
    // The frame is whole, from space held back if need be; once that is
    // taken, the file is finished with what it holds.
    return output_->DiskFull() ? kAviErrorWrite : kAviOk;
  }

  int MuxBitmap(std::span<const std::uint8_t> pixels, const BitmapFormat& format,
                std::int64_t index) {
    if (static_cast<std::int64_t>(pixels.size()) < format.ImageSize()) return kAviErrorBadFormat;
    PacketPtr packet = NewPacket();
    if (!packet) return kAviErrorWrite;
    packet->buf = av_buffer_create(const_cast<std::uint8_t*>(pixels.data()),
                                   static_cast<int>(format.ImageSize()), NoFree, nullptr,
                                   AV_BUFFER_FLAG_READONLY);
    if (packet->buf == nullptr) return kAviErrorWrite;
    packet->data = packet->buf->data;
    packet->size = packet->buf->size;
    packet->flags |= AV_PKT_FLAG_KEY;
    packet->pts = packet->dts = index;
    packet->duration = 1;
    if (format.bits == 8 && index == 0) {
      std::uint8_t* palette = av_packet_new_side_data(packet.get(), AV_PKT_DATA_PALETTE, 1024);
      if (palette == nullptr) return kAviErrorWrite;
      std::memcpy(palette, format.palette.data(), 1024);
    }
    return Mux(*packet, static_cast<int>(info_.scale), info_.rate);
  }

  // A file whose stream was given a codec is finished and moved into its
  // place, even one that never got a format: it then holds no frames. A
  // file abandoned before leaves the place as it was, and so does one that
  // cannot be finished, which is kAviErrorWrite.
  int Finish() override {
    if (finished_) return placed_ ? kAviOk : kAviErrorWrite;
    finished_ = true;
    if (encoder_) encoder_->Flush(Sink());
    if (!context_ || stream_ == nullptr || !adopted_) return kAviOk;
    if (!header_written_ && !failed_) {
      const AviFrameSize size = FrameSize();
      BitmapFormat format;
      format.width = size.width;
      format.height = size.height;
      format.bits = 24;
      StartUncompressed(format);
    }
    if (!header_written_ || failed_) return kAviErrorWrite;
    if (av_write_trailer(context_.get()) < 0 || context_->pb->error < 0) return kAviErrorWrite;
    avio_flush(context_->pb);
    if (context_->pb->error < 0) return kAviErrorWrite;
    if (!output_->Commit()) return kAviErrorWrite;
    placed_ = true;
    return kAviOk;
  }

 private:
  PacketSink Sink() {
    return [this](AVPacket& packet) {
      return Mux(packet, encoder_->TimeBaseNumerator(), encoder_->TimeBaseDenominator());
    };
  }

  int WriteHeader() {
    if (header_written_) return kAviErrorBadFormat;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "flipped_raw_rgb", "1", 0);
    const int written = avformat_write_header(context_.get(), &options);
    av_dict_free(&options);
    if (written < 0) {
      failed_ = true;
      return kAviErrorBadFormat;
    }
    header_written_ = true;
    return kAviOk;
  }

  std::unique_ptr<media::AviBytes> output_;
  FormatContextPtr context_;
  IoPtr io_;
  AVStream* stream_ = nullptr;
  AviStreamInfo info_;
  AviCompressOptions options_;
  std::optional<BitmapFormat> format_;
  std::unique_ptr<AviEncoder> encoder_;
  std::int64_t frames_ = 0;
  bool adopted_ = false;
  bool finished_ = false;
  bool placed_ = false;
  bool header_written_ = false;
  bool failed_ = false;
  std::int64_t packets_ = 0;
};

}  // namespace

std::unique_ptr<media::AviFile> OpenFfmpegAviFile(std::unique_ptr<media::AviBytes> bytes) {
  // The libraries' notes are for their developers, not for a viewer's users.
  av_log_set_level(AV_LOG_QUIET);
  auto file = std::make_unique<File>(std::move(bytes));
  if (file->Open() != kAviOk) return nullptr;
  return file;
}

}  // namespace velmora
