/*
 * Runs the command-line export. Each movie given is exported in turn through a Player and an
 * ExportJob, into a file of the chosen kind or into JPEG files in a folder, with messages on the
 * given stream. RunCommandLineExport checks the folders first. Then, for each movie, it works out
 * the output, skips a place already written in this run, and hands the rest to a MovieExport.
 * MovieExport checks the place and the codec, opens the movie, steps to --from and resolves --to.
 * The job then writes through a ThreadedSink while progress and interrupts are watched. The
 * outcomes decide the exit status: 0, 1 or 130.
 */
#include "app/cli/command_line_export.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>

#include "app/cli/interrupt.h"
#include "app/cli/output_place.h"
#include "app/cli/printable.h"
#include "app/cli/progress_line.h"
#include "app/cli/range_end.h"
#include "export/avi_sink.h"
#include "export/export_job.h"
#include "export/export_kinds.h"
#include "export/jpeg_files_sink.h"
#include "export/threaded_sink.h"
#include "movie/frame_scanner.h"
#include "movie/jpeg_decoder.h"
#include "movie/player/player.h"
#include "platform/file_name.h"
#include "platform/read_only_file.h"

namespace velmora {
namespace {

// The codec given on the command line, with nothing to ask.
class GivenCodec : public CodecChooser {
 public:
  // Quality 0 to 100 is scaled by 100, so 75 becomes 7500.
  explicit GivenCodec(const Invocation& invocation) {
    options_.handler = invocation.codec;
    options_.quality = static_cast<std::uint32_t>(invocation.quality) * 100;
    options_.flags = kCompressValid;
  }
  // Every frame size gets the same options, and the fallback to uncompressed frames is always
  // declined.
  AviCompressOptions Choose(AviFrameSize) override { return options_; }
  bool FallBackToUncompressed() override { return false; }

 private:
  AviCompressOptions options_;
};

// What stands in the way of a codec taking pictures of a size; nothing
// when it takes them.
std::optional<QString> CodecRefusal(std::uint32_t handler, int width, int height) {
  const QString size = QString("%1x%2").arg(width).arg(height);
  const int multiple = AviCodecSizeMultiple(handler);
  // If the codec's multiple were 4, a 642x480 picture would be refused, since 642 % 4 = 2.
  if (width % multiple != 0 || height % multiple != 0) {
    return CodecWord(handler) + " takes only sizes that are multiples of " +
           QString::number(multiple) + ", not " + size;
  }
  const std::int64_t largest = AviCodecLargestPicture(handler);
  // The product is widened to 64 bits before multiplying, so large sizes cannot overflow int.
  if (std::int64_t{width} * height > largest) {
    return CodecWord(handler) + " takes pictures of at most " + QString::number(largest) +
           " pixels, not " + size;
  }
  return std::nullopt;
}

std::optional<QString> VideoCodecRefusal(VideoCodec codec, int width, int height) {
  const VideoCodecInfo& info = VideoCodecOf(codec);
  const QString word = QString::fromUtf8(info.word.data(), qsizetype(info.word.size()));
  const QString size = QString("%1x%2").arg(width).arg(height);
  // The smaller side is held to the smallest allowed side and the larger side to the largest,
  // whatever the picture's orientation.
  if (std::min(width, height) < info.smallest_side) {
    return QString("%1 takes pictures of at least %2 pixels a side, not %3")
        .arg(word)
        .arg(info.smallest_side)
        .arg(size);
  }
  if (std::max(width, height) > info.largest_side) {
    return QString("%1 takes pictures of at most %2 pixels a side, not %3")
        .arg(word)
        .arg(info.largest_side)
        .arg(size);
  }
  return std::nullopt;
}

enum class Outcome { kWritten, kFailed, kInterrupted };

// One movie into one file.
class MovieExport {
 public:
  MovieExport(const Invocation& invocation, QString movie, QString output, std::FILE* err)
      : invocation_(invocation),
        movie_(std::move(movie)),
        output_(std::move(output)),
        err_(err),
        terminal_(::isatty(::fileno(err)) == 1) {}

  // The checks run from cheapest to dearest: the encoder, the output place, opening the movie, the
  // range, and the picture size. Only then is anything written.
  Outcome Run() {
    const ExportKind& kind = FindExportKind(invocation_.kind);
    const bool as_files = !invocation_.frames_folder.isEmpty();
    const bool video = IsVideoKind(kind);
    if (video && !VideoEncoderPresent(invocation_.video_codec)) {
      const VideoCodecInfo& codec = VideoCodecOf(invocation_.video_codec);
      return Fail(
          output_,
          QString("this system's FFmpeg has no %1 encoder (%2); --list-codecs "
                  "shows what it has")
              .arg(QString::fromUtf8(codec.name.data(), qsizetype(codec.name.size())),
                   QString::fromUtf8(codec.encoder.data(), qsizetype(codec.encoder.size()))));
    }
    const std::string out = FileNameBytes(output_);
    const std::string folder = FileNameBytes(invocation_.frames_folder);
    const std::string name = FileNameBytes(QFileInfo(movie_).completeBaseName());
    if (as_files) {
      // Only the first existing file is named, as the one --overwrite would replace.
      const std::optional<std::string> existing = JpegFilesSink::FirstExisting(folder, name);
      if (existing && !invocation_.overwrite) {
        return Fail(FileNameFromBytes(*existing), "the file exists; --overwrite replaces it");
      }
    } else if (const std::optional<PlaceProblem> problem =
                   OutputPlaceProblem(out, invocation_.overwrite)) {
      return Fail(FileNameFromBytes(problem->path), QString::fromStdString(problem->message));
    }
    struct stat before {};
    // Whether OUT existed before the export. This decides what a failure reports as kept and
    // whether a failed file may be placed.
    const bool replacing = !as_files && ::stat(out.c_str(), &before) == 0;

    // The scan window is set before Open, so opening already uses it.
    player_.SetScanWindow(invocation_.scan_window.value_or(ScanWindowSize));
    try {
      player_.Open(movie_);
    } catch (const JpegError& error) {
      QString text = QString::fromUtf8(error.what());
      if (error.NoWholeFrame()) {
        text += ": no whole frame in the first " + QString::number(player_.ScanWindow()) +
                " bytes; frames of larger cameras need --scan-window";
      }
      return Fail(movie_, text);
    } catch (const std::exception& error) {
      return Fail(movie_, QString::fromUtf8(error.what()));
    }
    if (!player_.HasMovie()) return Fail(movie_, "Cannot open file");
    // SameFile runs only once the movie is open. An output that is the movie itself, under another
    // spelling, is refused.
    if (!as_files && SameFile(out, FileNameBytes(movie_))) {
      return Fail(output_, "is the movie being exported; choose another name");
    }
    const Start start = GoToFirstFrame();
    if (start == Start::kInterrupted) return Stopped();
    // The range end is measured from the first frame's number and start, so --to can be a frame or
    // a percentage.
    end_ = ResolveRangeEnd(invocation_.to, index_, first_start_, player_.MovieSize());
    if (start == Start::kNoFrame || end_.empty) return Fail(movie_, "no frame in the range");
    // Picture sizes are checked against the first frame. JPEG files take the frames' bytes as they
    // are and are not checked.
    if (const JpegPicture* picture = as_files ? nullptr : player_.Picture()) {
      const int width = picture->header().width;
      const int height = picture->header().height;
      const std::optional<QString> refusal =
          video ? VideoCodecRefusal(invocation_.video_codec, width, height)
                : CodecRefusal(invocation_.codec, width, height);
      if (refusal) return Fail(movie_, *refusal);
    }

    GivenCodec codec(invocation_);
    const std::unique_ptr<FrameSink> target = kind.make_sink({
        // The files' name as chosen, ".jpg" and all, so that a name of its own
        // with ".jpg" in it stays whole.
        .place = as_files ? folder + "/" + name + ".jpg" : out,
        .chooser = codec,
        .rate = invocation_.frame_rate,
        .ask_for_codec = true,
        .video = {invocation_.video_codec, invocation_.quality},
        .replace_existing = invocation_.overwrite,
        // A file replaces nothing unless it is a whole export with frames.
        .place_empty_file = false,
        .place_failed_file = !replacing,
    });
    // Without a window the next frame is read, and decoded where it must
    // be, while this one is written.
    ThreadedSink sink(*target);
    ExportJob job(player_);
    std::optional<ExportJob::Notice> notice;
    QString failure;
    QObject::connect(&job, &ExportJob::noticed, [&](ExportJob::Notice noticed) {
      // Only the first notice is kept and reported.
      if (!notice) notice = noticed;
    });
    QObject::connect(&job, &ExportJob::failed, [&](Command command, const QString& text) {
      // Failures of kExportFrame commands are not recorded here. The first failure of any other
      // command is kept.
      if (command != Command::kExportFrame && failure.isEmpty()) failure = text;
    });
    ProgressLine progress(err_, QFileInfo(movie_).fileName());
    QObject::connect(&job, &ExportJob::frameWritten, [&](int frames) {
      // The interrupt is checked after every frame. The job stops, and the frames already written
      // stay in the file.
      if (Interrupted()) job.RequestStop();
      // A progress line is drawn only when the error stream is a terminal.
      if (terminal_) progress.Update(frames, Done(frames));
    });
    // A last check before anything is written, so an early interrupt leaves nothing behind.
    if (Interrupted()) return Stopped();
    job.Run(sink, Bounds());
    progress.Clear();

    const SinkReport report = target->Report();
    const int frames = report.frames;
    // A write error is reported against the place written, either OUT or the last JPEG file, with
    // the system's reason when there is one. The message also says what is left: the frames
    // placed, the earlier file, or nothing.
    if (notice == ExportJob::Notice::kWriteError) {
      const QString cause = report.system_error != 0
                                ? QString::fromUtf8(std::strerror(report.system_error))
                                : NoticeText(*notice);
      const QString kept = report.placed ? QString("%1 %2 kept").arg(frames).arg(kind.kept_unit)
                           : replacing   ? "the file as it was"
                                         : "nothing written";
      return Fail(as_files ? FileNameFromBytes(report.last_place) : output_,
                  cause + " (" + kept + ")");
    }
    if (notice == ExportJob::Notice::kUnsuitable) {
      return Fail(output_, "the codec refused the frames (" + NoticeText(*notice) + ")");
    }
    if (notice) return Fail(movie_, NoticeText(*notice));
    if (!failure.isEmpty()) return Fail(movie_, failure);
    // With no frames, an interrupt reports that nothing was written; otherwise the export failed.
    if (frames == 0) return Interrupted() ? Stopped() : Fail(output_, "nothing written");
    if (job.state() != ExportJob::State::kFinished) return Fail(output_, "not written");
    // For JPEG files the message names the first file's path and the last file's name.
    const QString written =
        as_files ? QString("as %1 to %2")
                       .arg(FileNameFromBytes(JpegFilesSink::Place(folder, name, 1)),
                            QFileInfo(FileNameFromBytes(report.last_place)).fileName())
                 : "to " + output_;
    std::fprintf(err_, "velmorascope: %s: %d frames %s, %d damaged%s\n",
                 qPrintable(Printable(movie_)), frames, qPrintable(Printable(written)),
                 job.DamagedFrames(), Interrupted() ? ", interrupted" : "");
    // An interrupted export that wrote frames still reports them, but returns kInterrupted so the
    // batch ends with 130.
    return Interrupted() ? Outcome::kInterrupted : Outcome::kWritten;
  }

 private:
  enum class Start { kThere, kNoFrame, kInterrupted };

  Outcome Fail(const QString& file, const QString& message) {
    std::fprintf(err_, "velmorascope: %s: %s\n", qPrintable(Printable(file)),
                 qPrintable(Printable(message)));
    return Outcome::kFailed;
  }
  Outcome Stopped() {
    std::fprintf(err_, "velmorascope: %s: interrupted; nothing written\n",
                 qPrintable(Printable(movie_)));
    return Outcome::kInterrupted;
  }

  // A step on towards the range's start, passing a stretch without frame
  // ends in one go as the export's own loop does.
  bool StepOn() {
    // kNothingNew means no frame is left. kCrept means the step stopped inside a stretch without a
    // frame end, and SkipCreep passes that stretch in one go.
    const Stepped stepped = player_.StepForward();
    if (stepped == Stepped::kNothingNew) return false;
    if (stepped == Stepped::kCrept) player_.SkipCreep(kNoEnd);
    ++index_;
    return true;
  }

  // The frame on screen becomes the first at or after --from; its number
  // and where it starts are kept, so that --to can be compared with it in
  // either unit.
  Start GoToFirstFrame() {
    // Before each step, first_start_ takes the current position. When the loop ends, it holds the
    // position from which the frame now on screen was reached.
    const std::optional<RangePoint>& from = invocation_.from;
    if (from && from->frame) {
      while (index_ < *from->frame) {
        if (Interrupted()) return Start::kInterrupted;
        first_start_ = player_.CurrentPos();
        if (!StepOn()) return Start::kNoFrame;
      }
    } else if (from && from->percent) {
      // The loop runs until that position reaches the offset the percentage names within the
      // movie's size.
      const std::int64_t offset = OffsetAt(*from->percent, player_.MovieSize());
      while (first_start_ < offset) {
        if (Interrupted()) return Start::kInterrupted;
        first_start_ = player_.CurrentPos();
        if (!StepOn()) return Start::kNoFrame;
      }
    }
    // Without --from, the first frame counts as frame 0 starting at offset 0, provided a picture
    // was decoded.
    return player_.Picture() != nullptr ? Start::kThere : Start::kNoFrame;
  }

  ExportBounds Bounds() const {
    ExportBounds bounds;
    bounds.write_frame_on_screen = true;
    bounds.measure = ExportBounds::Measure::kNextFrameStart;
    // The end offset is captured by value, so the callback does not read end_ after construction.
    bounds.end = [end = end_.end_offset] { return end; };
    bounds.frame_limit = end_.frame_limit;
    return bounds;
  }

  // The part of the range written, by frames when the range ends at one.
  double Done(int frames) const {
    // max(1, ...) guards a limit of 0. Writing 30 of 120 frames gives 0.25.
    if (end_.frame_limit) return static_cast<double>(frames) / std::max(1, *end_.frame_limit);
    // The end is capped at the movie's size. With a first start of 1000, an end of 5000 and a
    // position of 3000, the result is 0.5. An empty stretch counts as 1.0.
    const std::int64_t end = std::min(end_.end_offset, player_.MovieSize());
    const std::int64_t length = end - first_start_;
    return length > 0 ? static_cast<double>(player_.CurrentPos() - first_start_) /
                            static_cast<double>(length)
                      : 1.0;
  }

  const Invocation& invocation_;
  QString movie_;
  QString output_;
  std::FILE* err_;
  bool terminal_;
  Player player_{Player::kShortestDelay};
  int index_ = 0;                 // the number of the frame on screen
  std::int64_t first_start_ = 0;  // where the range's first frame starts
  RangeEnd end_;
};

QString OutputFor(const Invocation& invocation, const QString& movie) {
  // --export uses OUT as given. For JPEG files, the folder and the movie's base name are used, and
  // the sink adds the numbering and ".jpg". --export-dir adds the kind's default suffix.
  if (!invocation.output.isEmpty()) return invocation.output;
  if (!invocation.frames_folder.isEmpty()) {
    return invocation.frames_folder + "/" + QFileInfo(movie).completeBaseName();
  }
  return invocation.output_folder + "/" + QFileInfo(movie).completeBaseName() + "." +
         FindExportKind(invocation.kind).default_suffix;
}

// The same file whatever the spelling: a second movie of the same name
// must not replace the first one's output.
std::string SamePlaceKey(const QString& output) {
  std::error_code error;
  const std::filesystem::path path(FileNameBytes(output));
  // weakly_canonical resolves the part that exists and normalizes the rest, so "a/./b.avi" and
  // "a/b.avi" give the same key. On error, a lexical normalization is used instead.
  const std::filesystem::path key = std::filesystem::weakly_canonical(path, error);
  return error ? path.lexically_normal().string() : key.string();
}

}  // namespace

int RunCommandLineExport(const Invocation& invocation, std::FILE* err) {
  // A closed terminal finishes the file as Ctrl-C does; a closed stderr
  // must not end a batch.
  CatchInterrupts();

  // A problem with a folder ends the run with status 1 before any movie is read.
  for (const QString& folder : {invocation.output_folder, invocation.frames_folder}) {
    if (folder.isEmpty()) continue;
    if (const std::optional<PlaceProblem> problem = OutputFolderProblem(FileNameBytes(folder))) {
      std::fprintf(err, "velmorascope: %s: %s\n",
                   qPrintable(Printable(FileNameFromBytes(problem->path))),
                   problem->message.c_str());
      return 1;
    }
  }
  bool all_written = true;
  std::map<std::string, QString> written;  // by place, the movie that went there
  for (const QString& movie : invocation.movies) {
    const QString output = OutputFor(invocation, movie);
    const std::string key = SamePlaceKey(output);
    // A second movie bound for the same place is reported and skipped, and the run then counts as
    // not fully written.
    if (const auto first = written.find(key); first != written.end()) {
      std::fprintf(err, "velmorascope: %s: already written from %s in this run; kept\n",
                   qPrintable(Printable(output)), qPrintable(Printable(first->second)));
      all_written = false;
      continue;
    }
    Outcome outcome = Outcome::kFailed;
    try {
      // An exception escaping Run is reported against the movie, and the outcome stays kFailed.
      outcome = MovieExport(invocation, movie, output, err).Run();
    } catch (const std::exception& error) {
      std::fprintf(err, "velmorascope: %s: %s\n", qPrintable(Printable(movie)), error.what());
    }
    // Only an export with outcome kWritten records its place. A failed or interrupted one records
    // nothing.
    if (outcome == Outcome::kWritten) written.emplace(key, movie);
    if (outcome == Outcome::kFailed) all_written = false;
    // After an interrupt the current movie has been finished. The remaining movies are not
    // started.
    if (Interrupted()) return 130;
  }
  return all_written ? 0 : 1;
}

}  // namespace velmora
