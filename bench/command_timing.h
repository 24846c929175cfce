#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"

namespace velmora::bench {

// The wall time of a shell command; a command that fails ends the
// benchmark.
inline double CommandSeconds(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    std::exit(1);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The largest resident size, in KiB, of a shell command, run as a child.
inline long PeakKib(const std::string& command) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(child, &status, 0, &usage);
  return usage.ru_maxrss;
}

// Two commands run in turn, round after round, on the same machine state:
// each one's mean time, and the median ratio of their rates (above 1, the
// first is faster).
struct Paired {
  double first_seconds = 0;
  double second_seconds = 0;
  double rate_ratio = 0;
};
inline Paired RunPaired(int rounds, const std::string& first, const std::string& second,
                        const std::function<void()>& before_each = {}) {
  Paired paired;
  std::vector<double> ratios;
  for (int round = 0; round < rounds; ++round) {
    if (before_each) before_each();
    const double a = CommandSeconds(first);
    const double b = CommandSeconds(second);
    ratios.push_back(b / a);
    paired.first_seconds += a / rounds;
    paired.second_seconds += b / rounds;
  }
  paired.rate_ratio = Median(ratios);
  return paired;
}

}  // namespace velmora::bench
