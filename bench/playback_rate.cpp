// Plays a movie in the real window (offscreen unless a display is asked
// for) with the shortest frame delay and reports the steps per second
// achieved, paints included.
//   playback_rate [movie] [seconds]
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/main_window.h"
#include "movie/player/player.h"

namespace {

// Frames that end before `pos`: one end marker each.
long FramesBefore(const std::string& path, std::int64_t pos) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  long frames = 0;
  for (std::int64_t i = 1; i < pos && i < static_cast<std::int64_t>(bytes.size()); ++i) {
    frames += bytes[i - 1] == '\xFF' && bytes[i] == '\xD9';
  }
  return frames;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  // The window loads settings and moves to their folder: give it folders of
  // its own, and a movie path that does not depend on the folder.
  QTemporaryDir home;
  qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
  qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
  const std::string movie = QFileInfo(argc > 1 ? argv[1] : VELMORA_SAMPLE_DIR "/sample.mjpg")
                                .absoluteFilePath()
                                .toStdString();
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 3;

  velmora::MainWindow window({{"velmorascope", QString::fromStdString(movie)}, ""});
  velmora::Player& player = window.player();
  if (!player.HasMovie()) {
    std::fprintf(stderr, "playback_rate: cannot open %s\n", movie.c_str());
    return 1;
  }
  window.show();
  player.SetDelay(33);
  const long first = FramesBefore(movie, player.movie().CurrentPos);
  QElapsedTimer elapsed;
  elapsed.start();
  player.Run();
  QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &application, &QApplication::quit);
  application.exec();
  const double taken = static_cast<double>(elapsed.elapsed()) / 1000.0;
  const long steps = FramesBefore(movie, player.movie().CurrentPos) - first;
  std::printf("playback at 33 ms: %ld steps in %.2f s = %.1f steps/s\n", steps, taken,
              static_cast<double>(steps) / taken);
  return 0;
}
