#include "app/cli/command_line_export.h"

#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cmath>
#include <csignal>
#include <filesystem>

#include "export/avi_sink.h"
#include "export/export_job.h"
#include "export/threaded_sink.h"
#include "movie/frame_scanner.h"
#include "movie/player/player.h"
#include "platform/read_only_file.h"

namespace velmora {
namespace {

std::atomic<bool> g_interrupted{false};

extern "C" void Interrupt(int) {
  g_interrupted = true;
}

// The codec given on the command line, with nothing to ask.
class GivenCodec : public CodecChooser {
 public:
  explicit GivenCodec(const Invocation& invocation) {
    options_.handler = invocation.codec;
    options_.quality = static_cast<std::uint32_t>(invocation.quality) * 100;
    options_.flags = kCompressValid;
  }
  AviCompressOptions Choose(AviFrameSize) override { return options_; }
  bool FallBackToUncompressed() override { return false; }

 private:
  AviCompressOptions options_;
};

std::int64_t OffsetAt(double percent, std::int64_t size) {
  return static_cast<std::int64_t>(std::nearbyint(percent / 100.0 * static_cast<double>(size)));
}

// One movie into one file.
class MovieExport {
 public:
  MovieExport(const Invocation& invocation, QString movie, QString output, std::FILE* err)
      : invocation_(invocation),
        movie_(std::move(movie)),
        output_(std::move(output)),
        err_(err),
        terminal_(::isatty(::fileno(err)) == 1) {}

  // True when the file was written.
  bool Run() {
    const std::string out = QFile::encodeName(output_).toStdString();
    if (!invocation_.overwrite && std::filesystem::exists(std::filesystem::path(out))) {
      return Fail(output_, "the file exists; --overwrite replaces it");
    }
    player_.SetScanWindow(invocation_.scan_window.value_or(ScanWindowSize));
    try {
      player_.Open(movie_);
    } catch (const std::exception& error) {
      return Fail(movie_, QString::fromUtf8(error.what()));
    }
    if (!player_.HasMovie()) return Fail(movie_, "Cannot open file");
    if (SameFile(out, QFile::encodeName(movie_).toStdString())) {
      return Fail(output_, "is the movie being exported; choose another name");
    }
    if (!GoToFirstFrame()) return Fail(movie_, "no frame in the range");

    GivenCodec codec(invocation_);
    AviSink avi(out, {true, invocation_.frames_per_second}, codec);
    // Without a window the next frame is decoded while this one is encoded.
    ThreadedSink sink(avi);
    ExportJob job(player_);
    QString said;
    QObject::connect(&job, &ExportJob::noticed, [&](ExportJob::Notice notice) {
      if (said.isEmpty()) said = NoticeText(notice);
    });
    QObject::connect(&job, &ExportJob::failed, [&](Command command, const QString& text) {
      if (command != Command::kExportFrame && said.isEmpty()) said = text;
    });
    QObject::connect(&job, &ExportJob::frameWritten, [&](int frames) {
      if (g_interrupted) job.RequestStop();
      Progress(frames);
    });
    clock_.start();
    job.Run(sink, Bounds());
    if (terminal_) std::fputs("\r\033[K", err_);

    const bool interrupted = g_interrupted;
    if (interrupted && job.FramesWritten() == 0) std::filesystem::remove(out);
    if (!said.isEmpty()) {
      // A file of no frames that this run made says nothing a person wants.
      if (job.FramesWritten() == 0 && job.state() == ExportJob::State::kFinished) {
        std::filesystem::remove(out);
      }
      return Fail(movie_, said);
    }
    if (job.state() != ExportJob::State::kFinished) return Fail(output_, "not written");
    std::fprintf(err_, "velmorascope: %s: %d frames to %s, %d damaged%s\n", qPrintable(movie_),
                 job.FramesWritten(), qPrintable(output_), job.DamagedFrames(),
                 interrupted ? ", interrupted" : "");
    return true;
  }

 private:
  bool Fail(const QString& file, const QString& message) {
    std::fprintf(err_, "velmorascope: %s: %s\n", qPrintable(file), qPrintable(message));
    return false;
  }

  // The frame on screen becomes the first at or after --from.
  bool GoToFirstFrame() {
    const std::optional<RangePoint>& from = invocation_.from;
    if (from && from->frame) {
      for (int k = 0; k < *from->frame; ++k) {
        if (player_.StepForward() == Stepped::kNothingNew) return false;
      }
    } else if (from && from->percent) {
      const std::int64_t offset = OffsetAt(*from->percent, player_.MovieSize());
      std::int64_t start = 0;  // of the frame on screen
      while (start < offset) {
        start = player_.CurrentPos();
        if (player_.StepForward() == Stepped::kNothingNew) return false;
      }
    }
    return player_.Picture() != nullptr;
  }

  ExportBounds Bounds() {
    ExportBounds bounds;
    bounds.write_frame_on_screen = true;
    bounds.measure = ExportBounds::Measure::kNextFrameStart;
    const std::optional<RangePoint>& to = invocation_.to;
    const std::int64_t size = player_.MovieSize();
    const std::int64_t end =
        to && to->percent ? OffsetAt(*to->percent, size) : std::numeric_limits<std::int64_t>::max();
    bounds.end = [end] { return end; };
    if (to && to->frame) {
      const int first = invocation_.from && invocation_.from->frame ? *invocation_.from->frame : 0;
      bounds.frame_limit = *to->frame - first;
    }
    return bounds;
  }

  void Progress(int frames) {
    if (!terminal_) return;
    const double seconds = static_cast<double>(clock_.elapsed()) / 1000.0;
    const double rate = seconds > 0 ? frames / seconds : 0;
    const std::int64_t done = player_.CurrentPos();
    const std::int64_t total = player_.MovieSize();
    const double left =
        done > 0 && rate > 0
            ? (static_cast<double>(total - done) / static_cast<double>(done)) * seconds
            : 0;
    const int width = 30;
    const int filled = total > 0 ? static_cast<int>(width * done / total) : 0;
    std::fprintf(err_, "\r\033[K%s [%.*s%*s] %d frames  %.1f fps  %.0f s left",
                 qPrintable(QFileInfo(movie_).fileName()), filled, "##############################",
                 width - filled, "", frames, rate, left);
    std::fflush(err_);
  }

  const Invocation& invocation_;
  QString movie_;
  QString output_;
  std::FILE* err_;
  bool terminal_;
  Player player_{Player::kShortestDelay};
  QElapsedTimer clock_;
};

QString OutputFor(const Invocation& invocation, const QString& movie) {
  if (!invocation.output.isEmpty()) return invocation.output;
  return invocation.output_folder + "/" + QFileInfo(movie).completeBaseName() + ".avi";
}

}  // namespace

int RunCommandLineExport(const Invocation& invocation, std::FILE* err) {
  struct sigaction action {};
  action.sa_handler = Interrupt;
  ::sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);

  bool all_written = true;
  for (const QString& movie : invocation.movies) {
    MovieExport one(invocation, movie, OutputFor(invocation, movie), err);
    if (!one.Run()) all_written = false;
    if (g_interrupted) return 130;
  }
  return all_written ? 0 : 1;
}

}  // namespace velmora
