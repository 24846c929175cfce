#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <functional>

namespace velmora::testing {

// Runs `action` with files limited to `bytes`, so that a write is cut short
// the way a full disk cuts it: even root cannot write past the limit.
inline void WithFileSizeLimit(rlim_t bytes, const std::function<void()>& action) {
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  const auto previous_handler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  limited.rlim_cur = bytes;
  ::setrlimit(RLIMIT_FSIZE, &limited);
  action();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previous_handler);
}

}  // namespace velmora::testing
