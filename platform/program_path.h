#pragma once

#include <string>

namespace velmora {

// The running program file's real path, links resolved.
std::string RunningProgramPath();

// Where the program's own files are (the tutorial page, its icon, its MIME
// package): share/ beside the bin/ folder that holds the program, in the
// build tree as once installed.
std::string ProgramDataFolder();

// Where the program's modules are: the library folder beside bin/ it was
// installed with, in the build tree as once installed.
std::string ProgramModuleFolder();

}  // namespace velmora
