/*
 * Wraps an FFmpeg encoder for one of the offered codecs. Open maps the handler to an FFmpeg codec
 * and the pixels it takes, sets up the context from the options, and builds a same-size converter
 * from the bitmap. Encode and EncodePicture convert a bitmap or a BGRX picture into the one reused
 * frame; Send stamps it with the frame index, and Drain hands each finished packet to the sink.
 * EncodeAgain sends that frame again, LastFrameBitmap converts it back, and Flush drains what the
 * encoder still holds at the end.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/ffmpeg/avi_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace velmora {
namespace {

// What each codec of ours is in FFmpeg, and the pixels it takes.
struct Codec {
  std::uint32_t handler;
  AVCodecID id;
  // NONE for uncompressed frames: Open builds no encoder for them.
  AVPixelFormat input;
};

const Codec kCodecs[] = {
    {kUncompressedFrames, AV_CODEC_ID_RAWVIDEO, AV_PIX_FMT_NONE},
    {FourCC("msvc"), AV_CODEC_ID_MSVIDEO1, AV_PIX_FMT_RGB555LE},
    {FourCC("cvid"), AV_CODEC_ID_CINEPAK, AV_PIX_FMT_RGB24},
    {FourCC("mp42"), AV_CODEC_ID_MSMPEG4V2, AV_PIX_FMT_YUV420P},
};

// Goes through FindAviCodec, so a code in any case lands on the table's own handler, which is then
// matched exactly here.
const Codec* Find(std::uint32_t handler) {
  const std::optional<AviCodec> offered = FindAviCodec(handler);
  if (!offered) return nullptr;
  for (const Codec& codec : kCodecs) {
    if (codec.handler == offered->handler) return &codec;
  }
  return nullptr;
}

std::string AvError(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

}  // namespace

void CodecContextFree::operator()(AVCodecContext* context) const {
  avcodec_free_context(&context);
}
void FrameFree::operator()(AVFrame* frame) const {
  av_frame_free(&frame);
}
void ScalerFree::operator()(SwsContext* scaler) const {
  sws_freeContext(scaler);
}
void PacketFree::operator()(AVPacket* packet) const {
  av_packet_free(&packet);
}
PacketPtr NewPacket() {
  return PacketPtr(av_packet_alloc());
}

std::unique_ptr<AviEncoder> AviEncoder::Open(const AviCompressOptions& options,
                                             const BitmapFormat& format, int rate, int scale) {
  const Codec* codec = Find(options.handler);
  // Uncompressed frames and codes of no codec get nullptr, as does an FFmpeg build without that
  // encoder.
  if (codec == nullptr || codec->id == AV_CODEC_ID_RAWVIDEO) return nullptr;
  const AVCodec* encoder = avcodec_find_encoder(codec->id);
  if (encoder == nullptr) return nullptr;

  std::unique_ptr<AviEncoder> out(new AviEncoder);
  out->format_ = format;
  out->handler_ = options.handler;
  out->context_.reset(avcodec_alloc_context3(encoder));
  out->frame_.reset(av_frame_alloc());
  out->packet_ = NewPacket();
  if (!out->context_ || !out->frame_ || !out->packet_) throw AviError("out of memory");
  AVCodecContext& context = *out->context_;
  context.width = format.width;
  context.height = format.height;
  context.pix_fmt = codec->input;
  // One tick is one frame: rate 30000 and scale 1001 give a time base of 1001/30000, and a frame's
  // pts is its index.
  context.time_base = AVRational{scale, rate};
  context.framerate = AVRational{rate, scale};
  const bool key_frames = (options.flags & kCompressKeyFrames) && options.key_frame_every > 0;
  // Without a key-frame interval set, 15 is used for both settings.
  const int key_frame_every = key_frames ? static_cast<int>(options.key_frame_every) : 15;
  context.gop_size = key_frame_every;
  context.keyint_min = key_frame_every;

  AVDictionary* settings = nullptr;
  if (codec->id == AV_CODEC_ID_CINEPAK) {
    // Its defaults take over a second a frame; these keep the picture.
    av_dict_set(&settings, "max_extra_cb_iterations", "0", 0);
    av_dict_set(&settings, "max_strips", "1", 0);
    av_dict_set(&settings, "min_strips", "1", 0);
  }
  if (codec->id == AV_CODEC_ID_MSMPEG4V2) {
    if ((options.flags & kCompressDataRate) && options.bytes_per_second > 0) {
      // Bytes per second into FFmpeg's bits per second.
      context.bit_rate = std::int64_t{options.bytes_per_second} * 8;
    } else {
      // Its default bit rate looks poor: quality picks a fixed quantiser,
      // 31 (coarsest) at 0 down to 2 at the best.
      const double quality = std::min(options.quality, 10000u) / 10000.0;
      // E.g. quality 5000: 0.5 x 29 = 14.5, rounded to 15, gives quantiser 16; 10000 gives 2, and
      // 0 gives 31.
      const int quantiser = 31 - static_cast<int>(std::lround(quality * 29));
      context.flags |= AV_CODEC_FLAG_QSCALE;
      // FF_QP2LAMBDA turns the quantiser into the lambda scale that global_quality is measured in.
      context.global_quality = FF_QP2LAMBDA * quantiser;
    }
  }
  const int opened = avcodec_open2(&context, encoder, &settings);
  av_dict_free(&settings);
  if (opened < 0) {
    // Find succeeded, so FindAviCodec names this codec; the encoder's refusal becomes AviError
    // with its reason.
    throw AviError(std::string(FindAviCodec(codec->handler)->name) +
                   " cannot take this picture: " + AvError(opened));
  }

  out->frame_->format = context.pix_fmt;
  out->frame_->width = format.width;
  out->frame_->height = format.height;
  // The frame's own buffer, reused by each encode through av_frame_make_writable.
  if (av_frame_get_buffer(out->frame_.get(), 0) < 0) throw AviError("out of memory");
  // Same size in and out, with point sampling: only the pixel format changes, from palette or
  // BGR24 to the codec's.
  out->scaler_.reset(sws_getContext(
      format.width, format.height, format.bits == 8 ? AV_PIX_FMT_PAL8 : AV_PIX_FMT_BGR24,
      format.width, format.height, context.pix_fmt, SWS_POINT, nullptr, nullptr, nullptr));
  if (!out->scaler_) throw AviError("no conversion to the codec's pixels");
  return out;
}

void AviEncoder::FillParameters(AVCodecParameters& parameters) const {
  avcodec_parameters_from_context(&parameters, context_.get());
  parameters.codec_tag = handler_;
}

int AviEncoder::TimeBaseNumerator() const {
  return context_->time_base.num;
}
int AviEncoder::TimeBaseDenominator() const {
  return context_->time_base.den;
}

int AviEncoder::Encode(std::span<const std::uint8_t> pixels, std::int64_t index,
                       const PacketSink& sink) {
  // A buffer shorter than the format's image is refused before anything is touched.
  if (static_cast<std::int64_t>(pixels.size()) < format_.ImageSize()) return kAviErrorBadFormat;
  if (av_frame_make_writable(frame_.get()) < 0) return kAviErrorWrite;
  // The converter reads a little past the end of a row, and the last row
  // in memory ends the caller's buffer: it reads a copy with room after it.
  const auto image_size = static_cast<std::size_t>(format_.ImageSize());
  padded_.resize(image_size + AV_INPUT_BUFFER_PADDING_SIZE);
  std::memcpy(padded_.data(), pixels.data(), image_size);
  // The rows come bottom-up: start at the last and walk back.
  const std::int64_t stride = format_.Stride();
  // Starts at the last row in memory, the top of the picture, with the palette as the second plane
  // for PAL8.
  const std::uint8_t* source[4] = {padded_.data() + stride * (format_.height - 1),
                                   reinterpret_cast<const std::uint8_t*>(format_.palette.data()),
                                   nullptr, nullptr};
  // The negative stride walks up through memory, so the output comes out top-down.
  const int strides[4] = {-static_cast<int>(stride), 0, 0, 0};
  sws_scale(scaler_.get(), source, strides, 0, format_.height, frame_->data, frame_->linesize);
  return Send(index, sink);
}

bool AviEncoder::Takes(const AviPicture& picture) const {
  // Each picture row is 4 bytes a pixel; only the last row's pixels, not its full stride, must be
  // in the span: e.g. 640x480 at stride 2560 needs 2560 x 479 + 2560 bytes.
  const std::int64_t row = std::int64_t{picture.width} * 4;
  return format_.bits == 24 && picture.width == format_.width && picture.height == format_.height &&
         picture.stride >= row && picture.stride <= std::numeric_limits<int>::max() &&
         static_cast<std::int64_t>(picture.pixels.size()) >=
             picture.stride * (picture.height - 1) + row;
}

int AviEncoder::EncodePicture(const AviPicture& picture, std::int64_t index,
                              const PacketSink& sink) {
  if (!picture_scaler_) {
    picture_scaler_.reset(sws_getContext(format_.width, format_.height, AV_PIX_FMT_BGR0,
                                         format_.width, format_.height, context_->pix_fmt,
                                         SWS_POINT, nullptr, nullptr, nullptr));
    // A converter that cannot be made fails this write; the next call tries again.
    if (!picture_scaler_) return kAviErrorWrite;
  }
  if (av_frame_make_writable(frame_.get()) < 0) return kAviErrorWrite;
  // In two slices, in order: the rows up to the last two straight from the
  // picture, and those two, whose end may be the end of the caller's
  // buffer, from a copy with room after it. The converter has been seen to
  // read past a row's end (of 24-bit rows); two rows' copy is cheap.
  const int stride = static_cast<int>(picture.stride);
  const int strides[4] = {stride, 0, 0, 0};
  // Height 1 gives no head and a tail of one row; height 480 gives 478 and 2.
  const int tail = std::min(picture.height, 2);
  const int head = picture.height - tail;
  if (head > 0) {
    const std::uint8_t* source[4] = {picture.pixels.data(), nullptr, nullptr, nullptr};
    sws_scale(picture_scaler_.get(), source, strides, 0, head, frame_->data, frame_->linesize);
  }
  // The last row copies only its pixels, so nothing past the caller's last byte is read: stride
  // 2560 and width 640 give 5120.
  const std::size_t tail_bytes =
      static_cast<std::size_t>(stride) * (tail - 1) + static_cast<std::size_t>(picture.width) * 4;
  padded_.resize(static_cast<std::size_t>(stride) * tail + AV_INPUT_BUFFER_PADDING_SIZE);
  std::memcpy(padded_.data(), picture.pixels.data() + static_cast<std::size_t>(stride) * head,
              tail_bytes);
  const std::uint8_t* source[4] = {padded_.data(), nullptr, nullptr, nullptr};
  // This slice starts at row `head`, after the first, as the converter takes slices in order from
  // the top.
  sws_scale(picture_scaler_.get(), source, strides, head, tail, frame_->data, frame_->linesize);
  return Send(index, sink);
}

bool AviEncoder::LastFrameBitmap(std::span<std::uint8_t> into) const {
  if (!has_frame_ || format_.bits != 24 ||
      static_cast<std::int64_t>(into.size()) != format_.ImageSize()) {
    return false;
  }
  if (!back_scaler_) {
    back_scaler_.reset(sws_getContext(format_.width, format_.height, context_->pix_fmt,
                                      format_.width, format_.height, AV_PIX_FMT_BGR24, SWS_POINT,
                                      nullptr, nullptr, nullptr));
    if (!back_scaler_) return false;
  }
  // Into rows of our own, top-down and with room after them, as the
  // converter may write past a row's end; then bottom-up into the bitmap.
  const int row_bytes = format_.width * 3;
  // Row length rounded up to 64 bytes: width 100 gives 300, rounded to 320.
  const int scratch_stride = (row_bytes + 63) / 64 * 64;
  back_rows_.resize(static_cast<std::size_t>(scratch_stride) * format_.height +
                    AV_INPUT_BUFFER_PADDING_SIZE);
  std::uint8_t* target[4] = {back_rows_.data(), nullptr, nullptr, nullptr};
  const int strides[4] = {scratch_stride, 0, 0, 0};
  // sws_scale returns the rows it wrote; fewer than the height counts as failure.
  if (sws_scale(back_scaler_.get(), frame_->data, frame_->linesize, 0, format_.height, target,
                strides) != format_.height) {
    return false;
  }
  const std::int64_t stride = format_.Stride();
  // Row y of the scratch goes to row height-1-y of the bitmap; each row's padding bytes are left
  // as they were.
  for (int y = 0; y < format_.height; ++y) {
    std::memcpy(into.data() + stride * (format_.height - 1 - y),
                back_rows_.data() + static_cast<std::size_t>(scratch_stride) * y,
                static_cast<std::size_t>(row_bytes));
  }
  return true;
}

int AviEncoder::Send(std::int64_t index, const PacketSink& sink) {
  // From here EncodeAgain and LastFrameBitmap work on what frame_ holds.
  has_frame_ = true;
  frame_->pts = index;
  // A fixed quantiser is asked for frame by frame; the context's alone
  // leaves the encoder at its own.
  if (context_->flags & AV_CODEC_FLAG_QSCALE) frame_->quality = context_->global_quality;
  if (avcodec_send_frame(context_.get(), frame_.get()) < 0) return kAviErrorWrite;
  return Drain(sink);
}

int AviEncoder::Flush(const PacketSink& sink) {
  // Sending no frame asks the encoder to drain; if it refuses, nothing is drained and kAviOk is
  // returned.
  if (avcodec_send_frame(context_.get(), nullptr) < 0) return kAviOk;
  return Drain(sink);
}

int AviEncoder::Drain(const PacketSink& sink) {
  while (true) {
    const int received = avcodec_receive_packet(context_.get(), packet_.get());
    // EAGAIN: the encoder wants more input; EOF: everything is out after a flush.
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return kAviOk;
    if (received < 0) return kAviErrorWrite;
    const int result = sink(*packet_);
    // Unreferenced before the sink's result is checked, so the one packet is free again for the
    // next receive.
    av_packet_unref(packet_.get());
    if (result != kAviOk) return result;
  }
}

}  // namespace velmora
