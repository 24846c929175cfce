#pragma once

#include <memory>

#include "platform/media/media_module.h"

namespace velmora {

// An AVI file muxed by FFmpeg into `bytes`; nothing when the muxer cannot
// start.
std::unique_ptr<media::AviFile> OpenFfmpegAviFile(std::unique_ptr<media::AviBytes> bytes);

}  // namespace velmora
