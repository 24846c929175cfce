/*
 * Opens the media module on the first call; the function-local static keeps that one result for
 * every later caller.
 */
#include "media_build_id.h"
#include "platform/media/media_loader.h"
#include "platform/program_module.h"

namespace velmora {

const media::Module* MediaModule() {
  static const media::Module* const module = OpenProgramModule<media::Module>(
      "libvelmora_media.so", "velmora_media_module", media::kModuleVersion, VELMORA_MEDIA_BUILD_ID);
  return module;
}

}  // namespace velmora
