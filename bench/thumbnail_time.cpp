// How long a file manager waits for a movie's thumbnail:
//   build/normal/bin/thumbnail_time MOVIE [runs]
// Runs `velmorascope --thumbnail MOVIE OUT` at the default size, decoded at
// a fraction of the frame in the DCT, and at a size that needs the full
// decode, and prints the median, fastest and slowest wall time of each.
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

std::vector<double> Times(const QString& movie, const QString& out, const QString& size, int runs) {
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(VELMORA_PROGRAM,
                  {"--thumbnail", "--scan-window", "67108864", "--size", size, movie, out});
    process.waitForFinished(-1);
    times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    if (process.exitCode() != 0) {
      std::fprintf(stderr, "thumbnail_time: %s\n", process.readAllStandardError().constData());
      std::exit(1);
    }
  }
  std::sort(times.begin(), times.end());
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: thumbnail_time MOVIE [runs]\n", stderr);
    return 2;
  }
  const QString movie = QString::fromLocal8Bit(argv[1]);
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
  QTemporaryDir dir;
  const QString out = dir.filePath("thumbnail.png");
  for (const auto& [label, size] :
       {std::pair{"256 px (1/8 decode)", "256"}, std::pair{"2048 px (full decode)", "2048"}}) {
    const std::vector<double> times = Times(movie, out, size, runs);
    std::printf("%-24s median %7.1f ms  fastest %7.1f  slowest %7.1f\n", label,
                times[times.size() / 2], times.front(), times.back());
  }
  return 0;
}
