/*
 * Opens the camera module library on the first call, by its entry symbol, version and build ID,
 * and gives every later caller the same pointer.
 */
#include "camera/camera_link.h"
#include "camera_build_id.h"
#include "platform/program_module.h"

namespace velmora {

const camera_module::Module* CameraModule() {
  static const camera_module::Module* const module =
      OpenProgramModule<camera_module::Module>("libvelmora_camera.so", "velmora_camera_module",
                                               camera_module::kVersion, VELMORA_CAMERA_BUILD_ID);
  return module;
}

}  // namespace velmora
