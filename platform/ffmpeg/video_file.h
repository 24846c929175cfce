#pragma once

#include <memory>

#include "platform/media/media_module.h"

namespace velmora {

// An MP4, WebM or animated WebP file encoded and muxed by FFmpeg into
// `bytes`; nothing, with the reason in `result`, when it cannot start.
std::unique_ptr<media::VideoFile> OpenFfmpegVideoFile(std::unique_ptr<media::AviBytes> bytes,
                                                      const VideoFileRequest& request, int& result);
bool FfmpegHasVideoEncoder(VideoCodec codec);

}  // namespace velmora
