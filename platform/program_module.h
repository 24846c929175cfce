#pragma once

namespace velmora {

// Opens the library `file` of the program's module folder, for the run, and
// returns the address of its symbol `symbol`: the module's entry, which the
// caller casts to its own type. Nothing when it cannot be opened, said on
// standard error.
void* ProgramModuleSymbol(const char* file, const char* symbol);

}  // namespace velmora
