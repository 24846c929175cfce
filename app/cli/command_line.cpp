#include "app/cli/command_line.h"

#include <QCommandLineParser>

#include "movie/frame_scanner.h"
#include "platform/avi_writer.h"

namespace velmora {
namespace {

constexpr char kDescription[] =
    "Shows Motion-JPEG movies in a window, or exports them to AVI files without one.\n"
    "\n"
    "With --export or --export-dir, the frames written run from the first frame at or\n"
    "after --from through the last frame that starts before --to: a frame number\n"
    "(counting from 0) or a percentage of the file (\"25%\"), the whole movie when\n"
    "not given. The window's export instead starts after the frame on screen and\n"
    "ends with the first frame whose scan window reaches its end marker.\n"
    "\n"
    "Exit status: 0 when every export succeeded, 1 when any failed, 2 for a usage\n"
    "error, 130 when interrupted (the file is finished with the frames written, or\n"
    "removed when there were none).";

struct CodecWord {
  const char* word;
  std::uint32_t code;
};

constexpr CodecWord kCodecWords[] = {
    {"raw", kUncompressedFrames},
    {"msvideo1", FourCC("msvc")},
    {"cinepak", FourCC("cvid")},
    {"msmpeg4v2", FourCC("mp42")},
};

std::optional<RangePoint> ParsePoint(const QString& text) {
  bool ok = false;
  if (text.endsWith('%')) {
    const double percent = text.chopped(1).toDouble(&ok);
    if (!ok || percent < 0 || percent > 100) return std::nullopt;
    return RangePoint{std::nullopt, percent};
  }
  const int frame = text.toInt(&ok);
  if (!ok || frame < 0) return std::nullopt;
  return RangePoint{frame, std::nullopt};
}

Invocation Usage(const QString& text) {
  Invocation invocation;
  invocation.mode = Invocation::Mode::kUsageError;
  invocation.text = text;
  return invocation;
}

}  // namespace

QString VersionText() {
  return QStringLiteral("velmorascope " VELMORA_VERSION);
}

Invocation ParseCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(kDescription);
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help({"h", "help"}, "Show this help and exit.");
  const QCommandLineOption version({"v", "version"}, "Show the version and exit.");
  const QCommandLineOption export_to("export", "Export MOVIE to OUT without a window.", "OUT");
  const QCommandLineOption export_dir(
      "export-dir", "Export each MOVIE to DIR/<movie name>.avi without a window.", "DIR");
  const QCommandLineOption codec("codec", "raw (default), msvideo1, cinepak or msmpeg4v2.", "CODEC",
                                 "raw");
  const QCommandLineOption quality("quality", "The codec's quality, 0 to 100 (default 75).", "Q",
                                   "75");
  const QCommandLineOption fps("fps", "Frames per second, 1 to 30 (default 1).", "N", "1");
  const QCommandLineOption from("from", "The first frame: a frame number or a percentage.",
                                "WHERE");
  const QCommandLineOption to("to", "The end: a frame number or a percentage.", "WHERE");
  const QCommandLineOption overwrite("overwrite", "Replace an AVI file that already exists.");
  const QCommandLineOption scan_window(
      "scan-window",
      "Read windows of BYTES (150000 to 67108864) to find each frame, for cameras whose frames "
      "are larger than 150000 bytes; in the window and for exports.",
      "BYTES");
  parser.addOptions({help, version, export_to, export_dir, codec, quality, fps, from, to, overwrite,
                     scan_window});
  parser.addPositionalArgument("MOVIE", "The movie to show, or the movies to export.",
                               "[MOVIE...]");

  // Anything else is the window's, as it always was: it looks at the first
  // argument only.
  bool ours = false;
  for (const QString& argument : arguments.mid(1)) {
    const QString name = argument.section('=', 0, 0);
    for (const char* known : {"-h", "--help", "-v", "--version", "--export", "--export-dir",
                              "--codec", "--quality", "--fps", "--from", "--to", "--overwrite"}) {
      if (name == known) ours = true;
    }
  }
  if (!ours) return {};

  if (!parser.parse(arguments)) return Usage(parser.errorText());
  if (parser.isSet(help)) {
    Invocation invocation;
    invocation.mode = Invocation::Mode::kHelp;
    invocation.text = parser.helpText();
    // Without an application object the parser cannot know the program's name.
    invocation.text.replace("<executable_name>", "velmorascope");
    return invocation;
  }
  if (parser.isSet(version)) {
    Invocation invocation;
    invocation.mode = Invocation::Mode::kVersion;
    invocation.text = VersionText() + "\n";
    return invocation;
  }

  Invocation invocation;
  invocation.mode = Invocation::Mode::kExport;
  invocation.movies = parser.positionalArguments();
  if (parser.isSet(scan_window)) {
    bool ok = false;
    const qlonglong bytes = parser.value(scan_window).toLongLong(&ok);
    if (!ok || bytes < ScanWindowSize || bytes > kLargestScanWindow) {
      return Usage("--scan-window takes a number of bytes from 150000 to 67108864");
    }
    invocation.scan_window = bytes;
    if (!parser.isSet(export_to) && !parser.isSet(export_dir)) {
      invocation.mode = Invocation::Mode::kWindow;
      return invocation;
    }
  }
  if (parser.isSet(export_to) == parser.isSet(export_dir)) {
    return Usage("give one of --export OUT and --export-dir DIR");
  }
  if (parser.isSet(export_to)) {
    invocation.output = parser.value(export_to);
    if (invocation.movies.size() != 1) return Usage("--export takes exactly one MOVIE");
  } else {
    invocation.output_folder = parser.value(export_dir);
    if (invocation.movies.isEmpty()) return Usage("--export-dir takes one MOVIE or more");
  }
  const QString codec_word = parser.value(codec);
  invocation.codec = 0;
  for (const CodecWord& word : kCodecWords) {
    if (codec_word == word.word) invocation.codec = word.code;
  }
  if (invocation.codec == 0) return Usage("unknown codec '" + codec_word + "'");
  bool ok = false;
  invocation.quality = parser.value(quality).toInt(&ok);
  if (!ok || invocation.quality < 0 || invocation.quality > 100) {
    return Usage("--quality takes a whole number from 0 to 100");
  }
  invocation.frames_per_second = parser.value(fps).toInt(&ok);
  if (!ok || invocation.frames_per_second < 1 || invocation.frames_per_second > 30) {
    return Usage("--fps takes a whole number from 1 to 30");
  }
  if (parser.isSet(from)) {
    invocation.from = ParsePoint(parser.value(from));
    if (!invocation.from) return Usage("--from takes a frame number or a percentage");
  }
  if (parser.isSet(to)) {
    invocation.to = ParsePoint(parser.value(to));
    if (!invocation.to) return Usage("--to takes a frame number or a percentage");
  }
  if (invocation.from && invocation.to) {
    const RangePoint& a = *invocation.from;
    const RangePoint& b = *invocation.to;
    if ((a.frame && b.frame && *a.frame >= *b.frame) ||
        (a.percent && b.percent && *a.percent >= *b.percent)) {
      return Usage("--from must come before --to");
    }
  }
  invocation.overwrite = parser.isSet(overwrite);
  return invocation;
}

}  // namespace velmora
