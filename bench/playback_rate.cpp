// Plays a movie in the real window (offscreen unless a display is asked
// for) at the shortest frame delay, 33 ms, counting the frames as they are
// shown, and prints the steps a second and the spread of the intervals
// between them; then what a tick costs once the movie has ended.
//   playback_rate [movie] [seconds] [scan-window] [maximised]
// Under xvfb-run -a -s "-screen 0 1920x1080x24" with QT_QPA_PLATFORM=xcb it
// plays on a real X server; "maximised" fills that screen. Also prints the
// processor time a step took, the decode and the paint included.
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "bench_support.h"
#include "movie/player/player.h"

namespace {

double CpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void RunFor(QApplication& application, int milliseconds) {
  QTimer::singleShot(milliseconds, Qt::PreciseTimer, &application, &QApplication::quit);
  application.exec();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  // The window loads settings and moves to their folder: give it folders of
  // its own, and a movie path that does not depend on the folder.
  const velmora::bench::BenchHome home;
  const QString movie =
      QFileInfo(argc > 1 ? argv[1] : VELMORA_SAMPLE_DIR "/sample-720p.mjpg").absoluteFilePath();
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 3;
  const std::optional<std::int64_t> scan_window =
      argc > 3 && std::atoll(argv[3]) > 0 ? std::optional<std::int64_t>(std::atoll(argv[3]))
                                          : std::nullopt;
  const bool maximised = argc > 4 && std::string(argv[4]) == "maximised";

  velmora::MainWindow window({{"velmorascope", movie}, "", scan_window});
  velmora::Player& player = window.player();
  if (!player.HasMovie()) {
    std::fprintf(stderr, "playback_rate: cannot open %s\n", qPrintable(movie));
    return 1;
  }
  // Xvfb has no window manager to maximise it: it is given the screen.
  if (maximised) window.setGeometry(window.screen()->availableGeometry());
  window.show();
  player.SetDelay(33);

  QElapsedTimer clock;
  std::vector<double> shown;  // when each frame was shown, in ms
  QObject::connect(&player, &velmora::Player::pictureChanged,
                   [&] { shown.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6); });
  clock.start();
  const double cpu_playing = CpuSeconds();
  player.Run();
  RunFor(application, seconds * 1000);
  const double cpu_played = CpuSeconds() - cpu_playing;

  std::vector<double> intervals;
  for (std::size_t i = 1; i < shown.size(); ++i) intervals.push_back(shown[i] - shown[i - 1]);
  std::sort(intervals.begin(), intervals.end());
  if (intervals.empty()) {
    std::fprintf(stderr, "playback_rate: no frames shown\n");
    return 1;
  }
  const double steps_per_second =
      static_cast<double>(intervals.size()) / ((shown.back() - shown.front()) / 1000.0);
  std::printf(
      "playback at 33 ms: %zu frames, %.2f steps/s; interval median %.2f ms, "
      "p99 %.2f ms, longest %.2f ms\n",
      shown.size(), steps_per_second, intervals[intervals.size() / 2],
      intervals[intervals.size() * 99 / 100], intervals.back());
  std::printf("view %dx%d: %.2f ms of processor a step\n",
              window.findChild<QWidget*>("pictureView")->width(),
              window.findChild<QWidget*>("pictureView")->height(),
              cpu_played * 1000 / static_cast<double>(shown.size()));

  // Past the end of the movie every tick finds nothing to show.
  player.End();
  player.Run();
  const double cpu_before = CpuSeconds();
  RunFor(application, 1000);
  std::printf("past the end: %.3f ms of processor a tick\n",
              (CpuSeconds() - cpu_before) * 1000 / 30);
  return 0;
}
