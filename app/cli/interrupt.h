#pragma once

namespace velmora {

// Ctrl-C, SIGTERM and a closed terminal (SIGHUP) ask a run without a window
// to finish what it writes and end; a closed pipe (SIGPIPE) ends nothing.
void CatchInterrupts();
// Whether one of them has come.
bool Interrupted();

}  // namespace velmora
