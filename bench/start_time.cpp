// How long the program takes from its start to its first frame on screen,
// as a user starting it on a movie waits, under a real X server:
//   xvfb-run -a build/normal/bin/start_time [program] [movie] [runs]
// For each run: the wall time from spawning the program until it says,
// through VELMORA_FIRST_PAINT_FD, that the picture view has painted. Then,
// as a check of the command line, the wall time of `--version`. Prints the
// median, the fastest and the slowest of each, and of the processor time
// the start took.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// The bench's own environment, with the variables given set.
std::vector<std::string> Environment(const std::vector<std::string>& extra) {
  std::vector<std::string> out;
  for (char** entry = environ; *entry != nullptr; ++entry) out.emplace_back(*entry);
  out.insert(out.end(), extra.begin(), extra.end());
  return out;
}

pid_t Spawn(const std::vector<std::string>& arguments,
            const std::vector<std::string>& environment) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  // What it says is not the bench's to print.
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  const int spawned = ::posix_spawn(&child, argv[0], &quiet, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) {
    std::perror("start_time: spawn");
    std::exit(1);
  }
  return child;
}

// The processor time of the process's main thread so far, in ms: steadier
// than the wall time on a busy machine.
double ProcessorMilliseconds(pid_t process) {
  std::FILE* file = std::fopen(("/proc/" + std::to_string(process) + "/schedstat").c_str(), "r");
  if (file == nullptr) return 0;
  unsigned long long nanoseconds = 0;
  if (std::fscanf(file, "%llu", &nanoseconds) != 1) nanoseconds = 0;
  std::fclose(file);
  return static_cast<double>(nanoseconds) / 1e6;
}

struct Start {
  double wall;       // ms from the spawn to the first paint
  double processor;  // ms of processor up to then
};

Start FirstPaint(const std::string& program, const std::string& movie) {
  int fds[2];
  if (::pipe(fds) != 0) std::exit(1);
  const auto start = Clock::now();
  const pid_t child = Spawn(
      {program, movie},
      Environment({"VELMORA_FIRST_PAINT_FD=" + std::to_string(fds[1]), "QT_QPA_PLATFORM=xcb"}));
  ::close(fds[1]);
  char byte = 0;
  const bool painted = ::read(fds[0], &byte, 1) == 1;
  const double elapsed = Milliseconds(start);
  const double processor = ProcessorMilliseconds(child);
  ::close(fds[0]);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  if (!painted) {
    std::fprintf(stderr, "start_time: %s never painted\n", program.c_str());
    std::exit(1);
  }
  return {elapsed, processor};
}

double Version(const std::string& program) {
  const auto start = Clock::now();
  const pid_t child = Spawn({program, "--version"}, Environment({}));
  int status = 0;
  ::waitpid(child, &status, 0);
  return Milliseconds(start);
}

void Report(const char* what, std::vector<double> times) {
  std::sort(times.begin(), times.end());
  std::printf("%-28s median %6.1f ms  (fastest %.1f, slowest %.1f, %zu runs)\n", what,
              velmora::bench::Median(times), times.front(), times.back(), times.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr, "start_time: needs an X server; run it under xvfb-run -a\n");
    return 2;
  }
  const std::string program = argc > 1 ? argv[1] : VELMORA_PROGRAM;
  const std::string movie = argc > 2 ? argv[2] : VELMORA_SAMPLE_DIR "/sample.mjpg";
  const int runs = argc > 3 ? std::atoi(argv[3]) : 15;
  // Settings of its own, so that the window is not on its first run.
  const velmora::bench::BenchHome home;

  FirstPaint(program, movie);  // the files it reads are now in the page cache
  std::vector<double> paints;
  std::vector<double> processor;
  std::vector<double> versions;
  for (int i = 0; i < runs; ++i) {
    const Start started = FirstPaint(program, movie);
    paints.push_back(started.wall);
    processor.push_back(started.processor);
    versions.push_back(Version(program));
  }
  Report("start to first frame painted", paints);
  Report("  processor of its main thread", processor);
  Report("--version", versions);
  return 0;
}
