#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "media_build_id.h"
#include "platform/media/media_loader.h"
#include "platform/program_path.h"

namespace velmora {
namespace {

struct LibraryClose {
  void operator()(void* handle) const { ::dlclose(handle); }
};

struct Opened {
  std::unique_ptr<void, LibraryClose> handle;
  const media::Module* module = nullptr;
};

Opened Open() {
  const std::string path = ProgramModuleFolder() + "/libvelmora_media.so";
  Opened opened;
  // Never unmapped, even when closed at exit: the libraries it brings keep
  // memory for the run that only their own globals reach.
  opened.handle.reset(::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE));
  if (!opened.handle) {
    const char* reason = ::dlerror();
    std::fprintf(stderr, "velmorascope: %s\n", reason != nullptr ? reason : path.c_str());
    return opened;
  }
  using Entry = const media::Module* (*)();
  const auto entry = reinterpret_cast<Entry>(::dlsym(opened.handle.get(), "velmora_media_module"));
  const media::Module* module = entry != nullptr ? entry() : nullptr;
  if (module == nullptr || module->version != media::kModuleVersion ||
      std::strcmp(module->build_id, VELMORA_MEDIA_BUILD_ID) != 0) {
    std::fprintf(stderr, "velmorascope: %s: a module of another build\n", path.c_str());
    return opened;
  }
  opened.module = module;
  return opened;
}

}  // namespace

const media::Module* MediaModule() {
  static const Opened opened = Open();
  return opened.module;
}

}  // namespace velmora
