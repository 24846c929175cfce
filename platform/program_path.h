#pragma once

#include <string>

namespace velmora {

// The running program file's real path, links resolved.
std::string RunningProgramPath();

}  // namespace velmora
