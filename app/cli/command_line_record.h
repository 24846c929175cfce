#pragma once

#include <cstdio>

#include "app/cli/command_line.h"

namespace velmora {

// Records a network camera into a file without a window: each frame's
// bytes as the camera sent them, back to back, through reconnects, until
// Ctrl-C, --frames or --duration. Errors go to `err` as
// "velmorascope: NAME: message", a line a second on a terminal. The exit
// status: 0 when a limit was reached, 1 when the camera could not be
// reached, refused the login, sent no frame in time or stayed away too long
// (what was recorded is kept), 130 when interrupted.
int RunCommandLineRecord(const Invocation& invocation, std::FILE* err);

}  // namespace velmora
