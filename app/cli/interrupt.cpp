/*
 * The signal handlers only set an atomic flag, which Interrupted reads; a run checks it from its
 * own loop and does no work inside a handler.
 */
#include "app/cli/interrupt.h"

#include <atomic>
#include <csignal>

namespace velmora {
namespace {

std::atomic<bool> g_interrupted{false};

extern "C" void NoteInterrupt(int) {
  g_interrupted = true;
}

void Catch(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  ::sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
}

}  // namespace

void CatchInterrupts() {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) Catch(signal, NoteInterrupt);
  Catch(SIGPIPE, SIG_IGN);
}

bool Interrupted() {
  return g_interrupted;
}

}  // namespace velmora
