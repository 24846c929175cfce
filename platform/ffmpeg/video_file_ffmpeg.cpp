#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "platform/ffmpeg/avi_encoder.h"
#include "platform/ffmpeg/muxer_io.h"
#include "platform/ffmpeg/video_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

namespace velmora {
namespace {

// Room for what a frame adds to the file's index, and for the index's own
// headers, held back so that a full disk still leaves a file that plays.
constexpr std::int64_t kIndexBytesPerFrame = 32;
constexpr std::int64_t kFinishingBytes = std::int64_t{64} << 10;

// What the encoder is told beyond its quality: the speed the window's
// export should have, and one pass.
void AddSettings(VideoCodec codec, int quality, AVDictionary*& settings) {
  const std::string setting = std::to_string(EncoderSetting(codec, quality));
  switch (codec) {
    case VideoCodec::kH264:
      av_dict_set(&settings, "crf", setting.c_str(), 0);
      break;
    case VideoCodec::kVp9:
      av_dict_set(&settings, "crf", setting.c_str(), 0);
      av_dict_set(&settings, "b", "0", 0);
      av_dict_set(&settings, "row-mt", "1", 0);
      av_dict_set(&settings, "cpu-used", "4", 0);
      break;
    case VideoCodec::kAv1:
      av_dict_set(&settings, "crf", setting.c_str(), 0);
      av_dict_set(&settings, "preset", "8", 0);
      break;
    case VideoCodec::kWebp:
      av_dict_set(&settings, "quality", setting.c_str(), 0);
      break;
  }
}

// The encoder runs on a thread of its own: while it encodes one frame, the
// next is decoded and converted on the caller's. One frame waits between
// them at most.
class File : public media::VideoFile {
 public:
  explicit File(std::unique_ptr<media::AviBytes> output) : output_(std::move(output)) {}
  ~File() override { StopEncoding(); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  int Open(const VideoFileRequest& request) {
    const VideoCodecInfo& info = VideoCodecOf(request.codec);
    const AVCodec* encoder = avcodec_find_encoder_by_name(std::string(info.encoder).c_str());
    if (encoder == nullptr) return kAviErrorNoCompressor;
    if (request.rate <= 0 || request.scale == 0) return kAviErrorBadParameter;
    width_ = info.even_sides ? request.width & ~1 : request.width;
    height_ = info.even_sides ? request.height & ~1 : request.height;
    if (width_ <= 0 || height_ <= 0 || width_ > info.largest_side || height_ > info.largest_side) {
      return kAviErrorBadFormat;
    }

    AVFormatContext* context = nullptr;
    const std::string muxer(MuxerName(request.container));
    if (avformat_alloc_output_context2(&context, nullptr, muxer.c_str(), nullptr) < 0) {
      return kAviErrorFileOpen;
    }
    context_.reset(context);
    io_ = WritingIo(*output_, /*direct=*/false);
    if (!io_) return kAviErrorFileOpen;
    context_->pb = io_.get();
    context_->flags |= AVFMT_FLAG_CUSTOM_IO;
    context_->opaque = this;
    // MP4's index is moved to the front once the frames are in, which reads
    // the file back through a second handle.
    context_->io_open = &File::OpenAgain;
    context_->io_close2 = &File::CloseAgain;

    const AVCodec* jpeg = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    if (jpeg == nullptr) return kAviErrorNoCompressor;
    decoder_.reset(avcodec_alloc_context3(jpeg));
    decoded_.reset(av_frame_alloc());
    input_ = NewPacket();
    if (!decoder_ || !decoded_ || !input_) return kAviErrorFileOpen;
    decoder_->thread_count = 0;  // as ffmpeg's command line decodes
    if (avcodec_open2(decoder_.get(), jpeg, nullptr) < 0) return kAviErrorFileOpen;

    coder_.reset(avcodec_alloc_context3(encoder));
    frame_.reset(av_frame_alloc());
    packet_ = NewPacket();
    if (!coder_ || !frame_ || !packet_) return kAviErrorFileOpen;
    AVCodecContext& coder = *coder_;
    coder.width = width_;
    coder.height = height_;
    coder.pix_fmt = AV_PIX_FMT_YUV420P;
    coder.color_range = AVCOL_RANGE_MPEG;
    coder.sample_aspect_ratio = AVRational{1, 1};
    coder.time_base = AVRational{static_cast<int>(request.scale), request.rate};
    coder.framerate = AVRational{request.rate, static_cast<int>(request.scale)};
    coder.thread_count = 0;  // as many as the machine has
    if (context_->oformat->flags & AVFMT_GLOBALHEADER) coder.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* settings = nullptr;
    AddSettings(request.codec, request.quality, settings);
    const int opened = avcodec_open2(&coder, encoder, &settings);
    av_dict_free(&settings);
    if (opened < 0) return kAviErrorBadFormat;

    stream_ = avformat_new_stream(context_.get(), nullptr);
    if (stream_ == nullptr || avcodec_parameters_from_context(stream_->codecpar, &coder) < 0) {
      return kAviErrorFileOpen;
    }
    stream_->time_base = coder.time_base;
    stream_->avg_frame_rate = coder.framerate;
    stream_->sample_aspect_ratio = coder.sample_aspect_ratio;

    waiting_.reset(av_frame_alloc());
    working_.reset(av_frame_alloc());
    if (!waiting_ || !working_) return kAviErrorFileOpen;

    AVDictionary* muxing = nullptr;
    if (request.container == VideoContainer::kMp4)
      av_dict_set(&muxing, "movflags", "+faststart", 0);
    if (request.container == VideoContainer::kWebp) av_dict_set(&muxing, "loop", "0", 0);
    const int written = avformat_write_header(context_.get(), &muxing);
    av_dict_free(&muxing);
    if (written < 0) return context_->pb->error < 0 ? kAviErrorWrite : kAviErrorBadFormat;
    encoder_ = std::thread([this] { EncodeHanded(); });
    return kAviOk;
  }

  int WriteJpeg(std::span<const std::uint8_t> bytes) override {
    if (finished_) return kAviErrorWrite;
    if (const int result = EncoderResult(); result != kAviOk) return result;
    if (Decode(bytes)) {
      const AVFrame& picture = *decoded_;
      // A picture one odd row or column larger than the file is cut to it,
      // not scaled: the scaler is given the file's size of it.
      const bool cut = picture.width - width_ <= 1 && picture.height - height_ <= 1 &&
                       picture.width >= width_ && picture.height >= height_;
      const int source_width = cut ? width_ : picture.width;
      const int source_height = cut ? height_ : picture.height;
      scaler_.reset(sws_getCachedContext(scaler_.release(), source_width, source_height,
                                         static_cast<AVPixelFormat>(picture.format), width_,
                                         height_, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr,
                                         nullptr));
      // Pixels of their own: the encoder may still hold the last frame's.
      av_frame_unref(frame_.get());
      frame_->format = AV_PIX_FMT_YUV420P;
      frame_->width = width_;
      frame_->height = height_;
      if (!scaler_ || av_frame_get_buffer(frame_.get(), 0) < 0) return kAviErrorWrite;
      sws_scale(scaler_.get(), picture.data, picture.linesize, 0, source_height, frame_->data,
                frame_->linesize);
      has_frame_ = true;
    } else if (!has_frame_) {
      return kAviErrorBadFormat;
    }
    // A damaged frame: the picture before stands in for it, and the file
    // keeps its timing.
    frame_->pts = frames_sent_++;
    return Hand(*frame_);
  }

  int Finish(bool place_short_file, bool place_empty_file) override {
    if (finished_) return placed_ ? kAviOk : kAviErrorWrite;
    finished_ = true;
    StopEncoding();
    if (failed_) return kAviErrorWrite;
    if (avcodec_send_frame(coder_.get(), nullptr) >= 0) Drain();
    if (failed_ || (frames_in_file_ < frames_sent_ && !place_short_file) ||
        (frames_in_file_ == 0 && !place_empty_file)) {
      return kAviErrorWrite;
    }
    if (av_write_trailer(context_.get()) < 0 || context_->pb->error < 0) return kAviErrorWrite;
    avio_flush(context_->pb);
    if (context_->pb->error < 0 || !output_->Commit()) return kAviErrorWrite;
    placed_ = true;
    return kAviOk;
  }

  bool Placed() const override { return placed_; }
  std::int64_t FramesTaken() const override { return frames_sent_; }
  std::int64_t FramesInFile() const override { return frames_in_file_; }

 private:
  // The frame's picture as FFmpeg's MJPEG decoder gives it: the JPEG's own
  // planes, in the decoder's own frame.
  bool Decode(std::span<const std::uint8_t> bytes) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX) - 64) return false;
    // The decoder reads a little past the end it is given.
    if (av_new_packet(input_.get(), static_cast<int>(bytes.size())) < 0) return false;
    std::memcpy(input_->data, bytes.data(), bytes.size());
    const bool sent = avcodec_send_packet(decoder_.get(), input_.get()) >= 0;
    av_packet_unref(input_.get());
    return sent && avcodec_receive_frame(decoder_.get(), decoded_.get()) >= 0;
  }

  // The caller's side: waits for the frame before to be taken, and gives
  // the encoder's last result.
  int Hand(const AVFrame& frame) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !frame_waiting_; });
    if (encoder_result_ != kAviOk) return encoder_result_;
    if (av_frame_ref(waiting_.get(), &frame) < 0) return kAviErrorWrite;
    frame_waiting_ = true;
    changed_.notify_all();
    return kAviOk;
  }

  int EncoderResult() {
    std::lock_guard lock(mutex_);
    return encoder_result_;
  }

  // The encoder's thread: each frame handed, until told to stop with none
  // waiting.
  void EncodeHanded() {
    for (;;) {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return frame_waiting_ || stopping_; });
      if (!frame_waiting_) return;
      av_frame_move_ref(working_.get(), waiting_.get());
      frame_waiting_ = false;
      changed_.notify_all();
      lock.unlock();
      int result = kAviOk;
      if (encoder_result_ == kAviOk) {
        result = avcodec_send_frame(coder_.get(), working_.get()) < 0 ? kAviErrorWrite : Drain();
      }
      av_frame_unref(working_.get());
      lock.lock();
      if (encoder_result_ == kAviOk) encoder_result_ = result;
    }
  }

  void StopEncoding() {
    if (!encoder_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    encoder_.join();
  }

  // Muxes what the encoder gives; once the disk is full, what it still
  // gives is dropped and the file is finished with the frames it holds.
  int Drain() {
    int result = kAviOk;
    while (avcodec_receive_packet(coder_.get(), packet_.get()) >= 0) {
      if (result == kAviOk) result = Mux(*packet_);
      av_packet_unref(packet_.get());
    }
    return result;
  }

  int Mux(AVPacket& packet) {
    if (failed_ || output_->DiskFull()) return kAviErrorWrite;
    const std::int64_t needed =
        packet.size + kIndexBytesPerFrame * (frames_sent_ + 1) + kFinishingBytes;
    if (!output_->HoldBack(needed)) return kAviErrorWrite;
    packet.stream_index = stream_->index;
    av_packet_rescale_ts(&packet, coder_->time_base, stream_->time_base);
    const int written = av_write_frame(context_.get(), &packet);
    if (written >= 0) avio_flush(context_->pb);
    if (written < 0 || context_->pb->error < 0) {
      failed_ = true;
      return kAviErrorWrite;
    }
    ++frames_in_file_;
    return output_->DiskFull() ? kAviErrorWrite : kAviOk;
  }

  static int ReadBytes(void* opaque, std::uint8_t* bytes, int size) {
    auto* file = static_cast<File*>(opaque);
    const std::int64_t read =
        file->output_->ReadAt(file->read_position_, {bytes, static_cast<std::size_t>(size)});
    if (read < 0) return AVERROR(EIO);
    if (read == 0) return AVERROR_EOF;
    file->read_position_ += read;
    return static_cast<int>(read);
  }
  static std::int64_t SeekRead(void* opaque, std::int64_t offset, int whence) {
    auto* file = static_cast<File*>(opaque);
    if (whence & AVSEEK_SIZE) return file->output_->Size();
    whence &= ~AVSEEK_FORCE;
    std::int64_t target = offset;
    if (whence == SEEK_CUR) target += file->read_position_;
    if (whence == SEEK_END) target += file->output_->Size();
    if ((whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) || target < 0) return -1;
    file->read_position_ = target;
    return target;
  }

  static int OpenAgain(AVFormatContext* context, AVIOContext** io, const char*, int flags,
                       AVDictionary**) {
    auto* file = static_cast<File*>(context->opaque);
    if ((flags & AVIO_FLAG_WRITE) || file->reader_) return AVERROR(EINVAL);
    file->read_position_ = 0;
    file->reader_ = NewIo(file, false, &File::ReadBytes, nullptr, &File::SeekRead);
    if (!file->reader_) return AVERROR(ENOMEM);
    *io = file->reader_.get();
    return 0;
  }
  static int CloseAgain(AVFormatContext* context, AVIOContext* io) {
    auto* file = static_cast<File*>(context->opaque);
    if (io == file->reader_.get()) file->reader_.reset();
    return 0;
  }

  std::unique_ptr<media::AviBytes> output_;
  FormatContextPtr context_;
  IoPtr io_;
  IoPtr reader_;
  std::int64_t read_position_ = 0;
  AVStream* stream_ = nullptr;
  std::unique_ptr<AVCodecContext, CodecContextFree> decoder_;
  std::unique_ptr<AVFrame, FrameFree> decoded_;
  PacketPtr input_;
  std::unique_ptr<AVCodecContext, CodecContextFree> coder_;
  std::unique_ptr<AVFrame, FrameFree> frame_;    // the caller's: the last picture
  std::unique_ptr<AVFrame, FrameFree> waiting_;  // handed, not yet taken
  std::unique_ptr<AVFrame, FrameFree> working_;  // the encoder's
  std::unique_ptr<SwsContext, ScalerFree> scaler_;
  PacketPtr packet_;
  int width_ = 0;
  int height_ = 0;
  bool has_frame_ = false;
  bool finished_ = false;
  bool failed_ = false;
  bool placed_ = false;
  std::atomic<std::int64_t> frames_sent_ = 0;
  std::atomic<std::int64_t> frames_in_file_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool frame_waiting_ = false;
  bool stopping_ = false;
  int encoder_result_ = kAviOk;  // the first failure of the encoder's thread
  std::thread encoder_;          // last: it runs on everything above
};

}  // namespace

std::unique_ptr<media::VideoFile> OpenFfmpegVideoFile(std::unique_ptr<media::AviBytes> bytes,
                                                      const VideoFileRequest& request,
                                                      int& result) {
  av_log_set_level(AV_LOG_QUIET);
  // SVT-AV1 writes its banner to standard error unless told not to; a
  // person's own setting is kept.
  ::setenv("SVT_LOG", "0", 0);
  auto file = std::make_unique<File>(std::move(bytes));
  result = file->Open(request);
  if (result != kAviOk) return nullptr;
  return file;
}

bool FfmpegHasVideoEncoder(VideoCodec codec) {
  return avcodec_find_encoder_by_name(std::string(VideoCodecOf(codec).encoder).c_str()) != nullptr;
}

}  // namespace velmora
