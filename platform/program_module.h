#pragma once

#include <cstdio>
#include <cstring>

namespace velmora {

// Opens the library `file` of the program's module folder, for the run, and
// returns the address of its symbol `symbol`: the module's entry, which the
// caller casts to its own type. Nothing when it cannot be opened, said on
// standard error.
void* ProgramModuleSymbol(const char* file, const char* symbol);

// The table a module's entry `symbol` gives, when the module is of this
// very build: its table's `version` and its sources' `build_id` as the
// program's. A module left from another build is refused, said on standard
// error; nothing then.
template <typename Module>
const Module* OpenProgramModule(const char* file, const char* symbol, int version,
                                const char* build_id) {
  using Entry = const Module* (*)();
  const auto entry = reinterpret_cast<Entry>(ProgramModuleSymbol(file, symbol));
  if (entry == nullptr) return nullptr;
  const Module* module = entry();
  if (module == nullptr || module->version != version ||
      std::strcmp(module->build_id, build_id) != 0) {
    std::fprintf(stderr, "velmorascope: %s: a module of another build\n", file);
    return nullptr;
  }
  return module;
}

}  // namespace velmora
