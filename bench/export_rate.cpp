// The export in the real window (offscreen unless a display is asked for),
// beside ffmpeg's own command line on the same movie, in paired runs:
//   export_rate [rounds] [only]
// where `only` names one codec's runs ("uncompressed", "msvc", "mp42") and
// leaves out the rest.
// For each sample movie and codec it prints our frames per second, ffmpeg's,
// and the ratio (the median of the rounds); then how long the window waited
// for its events during a Cinepak export, and the memory an export of twice
// the frames takes.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "bench_support.h"
#include "export/export_controller.h"
#include "export/export_range.h"
#include "movie/player/player.h"
#include "platform/dialogs.h"

namespace {

using velmora::FourCC;

// Answers the export's dialogs: the file name and the codec.
class BenchDialogs final : public velmora::Dialogs {
 public:
  BenchDialogs() : scope_(*this) {}
  // Keeps the message text instead of showing a box, so nothing waits for a user.
  void MessageBox(QWidget*, const QString&, const QString& text, velmora::MessageIcon) override {
    last_message = text;
  }
  // Every confirmation is answered yes, so the export goes ahead without a user.
  bool Confirm(QWidget*, const QString&, QPoint, velmora::ConfirmButtons) override { return true; }
  int ShowModal(QDialog&) override { return 0; }
  std::optional<QString> OpenFileName(QWidget*, const velmora::FileDialogRequest&) override {
    return std::nullopt;
  }
  // Returns whatever path OurExport stored just before this export.
  std::optional<QString> SaveFileName(QWidget*, const velmora::FileDialogRequest&) override {
    return output;
  }
  // Fills the codec choice without a dialog: the handler set by OurExport, quality 7500 and a key
  // frame every 15 frames.
  void ChooseCompression(QWidget*, velmora::AviFrameSize,
                         velmora::AviCompressOptions& options) override {
    options.handler = handler;
    options.quality = 7500;
    options.key_frame_every = 15;
    options.flags = velmora::kCompressValid | velmora::kCompressKeyFrames;
  }

  QString output;
  std::uint32_t handler = velmora::kUncompressedFrames;
  QString last_message;

 private:
  velmora::ScopedDialogs scope_;
};

// Reads the VmRSS line of /proc/self/status. std::stoll skips the spaces after the label and stops
// at the unit. Without that line, for example where /proc is absent, it returns 0.
std::int64_t ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) return std::stoll(line.substr(6));
  }
  return 0;
}

struct Run {
  int frames = 0;
  double seconds = 0;
  // A Run with no time gives a rate of 0 rather than dividing by zero.
  double Rate() const { return seconds > 0 ? frames / seconds : 0; }
};

// Exports from the first frame to `end_percent` of the movie.
Run OurExport(velmora::MainWindow& window, BenchDialogs& dialogs, std::uint32_t handler,
              int end_percent, const QString& output) {
  // Rewinds to the first frame, then places the export's end on a scale of 465 with integer
  // division: 100 gives 465 of 465, and 50 gives 50 * 465 / 100 = 232 of 465.
  velmora::Player& player = window.player();
  player.Home();
  window.export_range().PlaceEnd(end_percent * 465 / 100, 465, player.MovieSize(),
                                 player.CurrentPos());
  dialogs.output = output;
  dialogs.handler = handler;
  Run run;
  // Each pictureChanged during the export adds one frame. The time counted is from just before
  // Export() until it returns.
  const auto counter =
      QObject::connect(&player, &velmora::Player::pictureChanged, [&run] { ++run.frames; });
  QElapsedTimer elapsed;
  elapsed.start();
  window.export_controller().Export();
  run.seconds = static_cast<double>(elapsed.nsecsElapsed()) / 1e9;
  // The lambda holds a reference to the local run. Disconnecting here stops a later picture from
  // writing to it after this function returns.
  QObject::disconnect(counter);
  return run;
}

// Counts JPEG end-of-image markers (FF D9) over the whole file, with each pair read at bytes i-1
// and i. An empty or missing file gives 0 frames.
int FramesIn(const std::string& movie) {
  std::ifstream in(movie, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int frames = 0;
  for (std::size_t i = 1; i < bytes.size(); ++i) {
    frames += bytes[i - 1] == '\xFF' && bytes[i] == '\xD9';
  }
  return frames;
}

// A failed ffmpeg run is only reported. Its time and the file's frame count still go into the Run,
// so the round is not dropped.
Run FfmpegExport(const std::string& movie, const std::string& codec_arguments,
                 const std::string& output) {
  Run run;
  run.frames = FramesIn(movie);
  QElapsedTimer elapsed;
  elapsed.start();
  const std::string command =
      "ffmpeg -v error -y -f mjpeg -i '" + movie + "' " + codec_arguments + " '" + output + "'";
  if (std::system(command.c_str()) != 0)
    std::fprintf(stderr, "ffmpeg failed: %s\n", command.c_str());
  run.seconds = static_cast<double>(elapsed.nsecsElapsed()) / 1e9;
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  // An explicit QT_QPA_PLATFORM, such as xcb under xvfb-run, is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const velmora::bench::BenchHome home;
  // At least one round, so each Median below has a value to work on.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const std::string only = argc > 2 ? argv[2] : "";
  const QString output = home.path() + "/out.avi";
  BenchDialogs dialogs;

  struct Codec {
    const char* key;
    const char* name;
    std::uint32_t handler;
    std::string ffmpeg;
  };
  // Each row pairs our AVI handler FourCC with ffmpeg arguments for the same codec. The -g 15
  // matches the key_frame_every of 15 that BenchDialogs sets.
  const std::vector<Codec> codecs = {
      {"uncompressed", "uncompressed", FourCC("DIB "), "-c:v rawvideo -pix_fmt bgr24"},
      {"msvc", "Microsoft Video 1", FourCC("msvc"), "-c:v msvideo1 -g 15"},
      {"mp42", "MS-MPEG-4 v2", FourCC("mp42"), "-c:v msmpeg4v2 -q:v 9 -g 15"},
  };
  for (const char* sample : {"sample.mjpg", "sample-720p.mjpg"}) {
    const std::string movie = std::string(VELMORA_SAMPLE_DIR) + "/" + sample;
    // One window per sample movie, reused for every codec and round on it.
    velmora::MainWindow window({{"velmorascope", QString::fromStdString(movie)}, "", std::nullopt});
    window.show();
    for (const Codec& codec : codecs) {
      if (!only.empty() && only != codec.key) continue;
      std::vector<double> ours, theirs, ratios;
      for (int round = 0; round < rounds; ++round) {
        // Both exports write the same output path in turn, so each overwrites the other's file.
        const Run mine = OurExport(window, dialogs, codec.handler, 100, output);
        const Run ffmpeg = FfmpegExport(movie, codec.ffmpeg, output.toStdString());
        ours.push_back(mine.Rate());
        theirs.push_back(ffmpeg.Rate());
        // Rates are frames per second, so a ratio above 1 means our export was faster in that
        // round.
        ratios.push_back(mine.Rate() / ffmpeg.Rate());
      }
      std::printf("%-18s %-18s ours %7.1f fps  ffmpeg %7.1f fps  ratio %.2f\n", sample, codec.name,
                  velmora::bench::Median(ours), velmora::bench::Median(theirs),
                  velmora::bench::Median(ratios));
    }
  }

  // Naming one codec runs only the rate table, not the event, stop and memory measurements.
  if (!only.empty()) return 0;

  // Events during a Cinepak export: a 10 ms timer notes the longest wait.
  {
    const std::string movie = std::string(VELMORA_SAMPLE_DIR) + "/sample.mjpg";
    velmora::MainWindow window({{"velmorascope", QString::fromStdString(movie)}, "", std::nullopt});
    window.show();
    QElapsedTimer since;
    qint64 longest = 0;
    QTimer ticker;
    // Each tick restarts since and keeps the longest gap between ticks. Ticks fire only when the
    // event loop runs, so a long gap shows the export holding events back.
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longest = std::max(longest, since.restart()); });
    int frames = 0;
    qint64 stop_asked = 0, stop_seen = 0;
    QElapsedTimer clock;
    clock.start();
    const auto counter = QObject::connect(&window.player(), &velmora::Player::pictureChanged, [&] {
      // At the fifth frame shown, a stop is requested and its time noted. The frame count printed
      // later shows how many frames went by before the export stopped.
      if (++frames == 5) {
        stop_asked = clock.elapsed();
        window.export_controller().RequestStop();
      }
    });
    const auto stopped = QObject::connect(
        &window.export_controller(), &velmora::ExportController::stateChanged, [&] {
          // Only the first state change after the request that leaves the controller no longer
          // exporting is recorded.
          if (stop_asked != 0 && stop_seen == 0 && !window.export_controller().Exporting()) {
            stop_seen = clock.elapsed();
          }
        });
    since.start();
    ticker.start(10);
    // The timer ticks during this export, so the longest gap covers the export's whole run.
    const Run run = OurExport(window, dialogs, FourCC("cvid"), 100, output);
    QObject::disconnect(counter);
    QObject::disconnect(stopped);
    // std::max guards against division by zero when no frames were counted.
    std::printf(
        "Cinepak 640x480: %.2f s a frame; the longest wait for events %lld ms; "
        "Stop Export took effect after %lld ms, %d frames written\n",
        run.seconds / std::max(1, run.frames), static_cast<long long>(longest),
        static_cast<long long>(stop_seen - stop_asked), run.frames);
  }

  // Memory: an export of half the movie, then of all of it.
  {
    const std::string movie = std::string(VELMORA_SAMPLE_DIR) + "/sample.mjpg";
    velmora::MainWindow window({{"velmorascope", QString::fromStdString(movie)}, "", std::nullopt});
    window.show();
    // A first full export, left out of the results, so growth that happens only on the first
    // export is not counted against the two measured below.
    OurExport(window, dialogs, FourCC("DIB "), 100, output);  // warm
    const std::int64_t before = ResidentKilobytes();
    const Run half = OurExport(window, dialogs, FourCC("DIB "), 50, output);
    const std::int64_t after_half = ResidentKilobytes();
    const Run full = OurExport(window, dialogs, FourCC("DIB "), 100, output);
    const std::int64_t after_full = ResidentKilobytes();
    // The changes are printed signed against the reading taken after the warm-up export.
    std::printf("memory: %lld KB resident; after %d frames %+lld KB, after %d frames %+lld KB\n",
                static_cast<long long>(before), half.frames,
                static_cast<long long>(after_half - before), full.frames,
                static_cast<long long>(after_full - before));
  }
  return 0;
}
