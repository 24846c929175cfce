#include <cstdio>
#include <cstring>

#include "camera/camera_link.h"
#include "camera_build_id.h"
#include "platform/program_module.h"

namespace velmora {
namespace {

const camera_module::Module* Open() {
  using Entry = const camera_module::Module* (*)();
  const auto entry =
      reinterpret_cast<Entry>(ProgramModuleSymbol("libvelmora_camera.so", "velmora_camera_module"));
  if (entry == nullptr) return nullptr;
  const camera_module::Module* module = entry();
  if (module == nullptr || module->version != camera_module::kVersion ||
      std::strcmp(module->build_id, VELMORA_CAMERA_BUILD_ID) != 0) {
    std::fprintf(stderr, "velmorascope: libvelmora_camera.so: a module of another build\n");
    return nullptr;
  }
  return module;
}

}  // namespace

const camera_module::Module* CameraModule() {
  static const camera_module::Module* const module = Open();
  return module;
}

}  // namespace velmora
