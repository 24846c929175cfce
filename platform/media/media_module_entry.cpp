#include "platform/canberra/warning_sound.h"
#include "platform/ffmpeg/avi_file.h"
#include "platform/ffmpeg/video_file.h"
#include "platform/media/media_module.h"

#include "media_build_id.h"

namespace {

constexpr velmora::media::Module kModule{
    velmora::media::kModuleVersion,  VELMORA_MEDIA_BUILD_ID,
    &velmora::OpenFfmpegAviFile,     &velmora::OpenFfmpegVideoFile,
    &velmora::FfmpegHasVideoEncoder, &velmora::PlayCanberraWarningSound,
};

}  // namespace

// The one symbol the module shows; everything else in it is hidden.
extern "C" __attribute__((visibility("default"))) const velmora::media::Module*
velmora_media_module() {
  return &kModule;
}
