#pragma once

#include <cstdint>
#include <memory>

#include "platform/media/media_module.h"

struct AVFormatContext;
struct AVIOContext;

namespace velmora {

// The muxer's handles, each freed with its own call.
struct FormatContextFree {
  void operator()(AVFormatContext* context) const;
};
using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextFree>;
struct IoContextFree {
  void operator()(AVIOContext* io) const;
};
using IoPtr = std::unique_ptr<AVIOContext, IoContextFree>;

// An I/O context with a buffer of its own over the callbacks given;
// nothing without memory.
IoPtr NewIo(void* opaque, bool writing, int (*read)(void*, std::uint8_t*, int),
            int (*write)(void*, std::uint8_t*, int),
            std::int64_t (*seek)(void*, std::int64_t, int));

// The muxer's output: the bytes of the platform's file, written at its
// position, a refused write ENOSPC. `direct` writes large packets without
// a copy through the buffer.
IoPtr WritingIo(media::AviBytes& bytes, bool direct);

}  // namespace velmora
