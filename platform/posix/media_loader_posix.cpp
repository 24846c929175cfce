#include <cstdio>
#include <cstring>

#include "media_build_id.h"
#include "platform/media/media_loader.h"
#include "platform/program_module.h"

namespace velmora {
namespace {

const media::Module* Open() {
  using Entry = const media::Module* (*)();
  const auto entry =
      reinterpret_cast<Entry>(ProgramModuleSymbol("libvelmora_media.so", "velmora_media_module"));
  if (entry == nullptr) return nullptr;
  const media::Module* module = entry();
  if (module == nullptr || module->version != media::kModuleVersion ||
      std::strcmp(module->build_id, VELMORA_MEDIA_BUILD_ID) != 0) {
    std::fprintf(stderr, "velmorascope: libvelmora_media.so: a module of another build\n");
    return nullptr;
  }
  return module;
}

}  // namespace

const media::Module* MediaModule() {
  static const media::Module* const module = Open();
  return module;
}

}  // namespace velmora
