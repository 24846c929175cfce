/*
 * Lets FFmpeg write through the platform's AviBytes. The write and seek callbacks get that object
 * as their opaque pointer, and NewIo builds a context around them with a buffer of its own.
 * IoContextFree frees that buffer together with the context.
 */
#include "platform/ffmpeg/muxer_io.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

namespace velmora {
namespace {

constexpr int kIoBufferSize = 1 << 16;

int WriteBytes(void* opaque, std::uint8_t* bytes, int size) {
  auto* output = static_cast<media::AviBytes*>(opaque);
  // A refused write comes back as ENOSPC, so the muxer marks the context's error.
  return output->Write({bytes, static_cast<std::size_t>(size)}) ? size : AVERROR(ENOSPC);
}

std::int64_t SeekBytes(void* opaque, std::int64_t offset, int whence) {
  auto* output = static_cast<media::AviBytes*>(opaque);
  if (whence & AVSEEK_SIZE) return output->Size();
  // AVSEEK_FORCE is stripped so that Seek gets only the plain whence.
  return output->Seek(offset, whence & ~AVSEEK_FORCE);
}

}  // namespace

void FormatContextFree::operator()(AVFormatContext* context) const {
  avformat_free_context(context);
}

void IoContextFree::operator()(AVIOContext* io) const {
  if (io == nullptr) return;
  // The context may have replaced its buffer, so io->buffer is freed, not the pointer first passed
  // in.
  av_freep(&io->buffer);
  avio_context_free(&io);
}

IoPtr NewIo(void* opaque, bool writing, int (*read)(void*, std::uint8_t*, int),
            int (*write)(void*, std::uint8_t*, int),
            std::int64_t (*seek)(void*, std::int64_t, int)) {
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
  if (buffer == nullptr) return nullptr;
  IoPtr io(avio_alloc_context(buffer, kIoBufferSize, writing ? 1 : 0, opaque, read, write, seek));
  // A context that failed to allocate never took the buffer, so it is freed here.
  if (!io) av_free(buffer);
  return io;
}

IoPtr WritingIo(media::AviBytes& bytes, bool direct) {
  IoPtr io = NewIo(&bytes, true, nullptr, &WriteBytes, &SeekBytes);
  if (io) io->direct = direct ? 1 : 0;
  return io;
}

}  // namespace velmora
