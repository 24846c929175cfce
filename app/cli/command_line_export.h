#pragma once

#include <cstdio>

#include "app/cli/command_line.h"

namespace velmora {

// Runs the exports the command line asks for, without a window, a settings
// file or a box: errors go to `err` as "velmorascope: FILE: message", and
// progress too, as a bar on a terminal, else a line for each movie. The
// exit status: 0 when all succeeded, 1 when any failed, 130 when
// interrupted (SIGINT or SIGTERM).
int RunCommandLineExport(const Invocation& invocation, std::FILE* err);

}  // namespace velmora
