#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "platform/program_module.h"
#include "platform/program_path.h"

namespace velmora {

void* ProgramModuleSymbol(const char* file, const char* symbol) {
  const std::string path = ProgramModuleFolder() + "/" + file;
  // Never unmapped, even at exit: the libraries a module brings keep memory
  // for the run that only their own globals reach. The handle stays the
  // loader's for the run.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle == nullptr) {
    const char* reason = ::dlerror();
    std::fprintf(stderr, "velmorascope: %s\n", reason != nullptr ? reason : path.c_str());
    return nullptr;
  }
  void* address = ::dlsym(handle, symbol);
  if (address == nullptr) std::fprintf(stderr, "velmorascope: %s: no %s\n", path.c_str(), symbol);
  return address;
}

}  // namespace velmora
