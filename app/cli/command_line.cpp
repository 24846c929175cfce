/*
 * Turns the argument list into an Invocation that names the mode to run and its settings, or into
 * a usage error carrying the message to print. Every option comes from the shared CommandOptions
 * table. UnknownOption screens the raw arguments, QCommandLineParser parses them, and each option
 * that is set is checked against the modes its table entry allows. Help, version and the codec
 * list return early. The other modes are picked from the export, thumbnail and record options and
 * checked in turn, and the first problem found ends the parse. An export's kind and codec follow
 * from OUT's extension, from --codec, or from the AVI default.
 */
#include "app/cli/command_line.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <tuple>

#include "app/cli/options.h"
#include "app/cli/printable.h"
#include "export/export_kinds.h"
#include "movie/frame_scanner.h"
#include "platform/avi_writer.h"
#include "platform/file_name.h"

namespace velmora {
namespace {

// Given to the parser as the application description, so it heads the --help text.
constexpr char kDescription[] =
    "Shows Motion-JPEG movies in a window, or, without one, exports them to AVI files\n"
    "or JPEG files, or makes a thumbnail of one.\n"
    "\n"
    "With --export, --export-dir or --export-frames, the frames written run from the\n"
    "first frame at or after --from through the last frame that starts before --to:\n"
    "a frame number (counting from 0) or a percentage of the file (\"25%\"), the\n"
    "whole movie when not given.\n"
    "The window's export instead starts after the frame on screen and ends with the\n"
    "first frame whose scan window reaches its end marker.\n"
    "\n"
    "Exit status: 0 when every export succeeded, 1 when any failed, 2 for a usage\n"
    "error, 130 when interrupted (the file is finished with the frames written; an\n"
    "export with none leaves no file and an existing OUT as it was).";

// The bounds for --fps, inclusive at both ends.
constexpr double kSlowestRate = 1;
constexpr double kFastestRate = 240;

struct CodecName {
  const char* word;
  std::uint32_t code;
};

// The --codec words for AVI four-character codes. CodecWord reads the table the other way round.
constexpr CodecName kCodecWords[] = {
    {"raw", kUncompressedFrames},
    {"msvideo1", FourCC("msvc")},
    {"cinepak", FourCC("cvid")},
    {"msmpeg4v2", FourCC("mp42")},
};

// A trailing '%' makes a percentage from 0 to 100 inclusive, and fractions are allowed; anything
// else must be a whole frame number from 0. "25%" gives percent 25 and "12" gives frame 12, while
// "-1" and "150%" give nothing.
std::optional<RangePoint> ParsePoint(const QString& text) {
  bool ok = false;
  if (text.endsWith('%')) {
    const double percent = text.chopped(1).toDouble(&ok);
    if (!ok || !std::isfinite(percent) || percent < 0 || percent > 100) return std::nullopt;
    return RangePoint{std::nullopt, percent};
  }
  const int frame = text.toInt(&ok);
  if (!ok || frame < 0) return std::nullopt;
  return RangePoint{frame, std::nullopt};
}

// Every usage error is built here. Only mode and text are set.
Invocation Usage(const QString& text) {
  Invocation invocation;
  invocation.mode = Invocation::Mode::kUsageError;
  invocation.text = text;
  return invocation;
}

// The options that choose the modes an option goes with, as a person types
// them.
QString ModesWords(unsigned modes) {
  // A mask holding kExport and kThumbnail gives "--export or --export-dir or --thumbnail".
  QStringList words;
  if ((modes & static_cast<unsigned>(RunMode::kExport)) != 0) words << "--export or --export-dir";
  if ((modes & static_cast<unsigned>(RunMode::kFrames)) != 0) words << "--export-frames";
  if ((modes & static_cast<unsigned>(RunMode::kThumbnail)) != 0) words << "--thumbnail";
  if ((modes & static_cast<unsigned>(RunMode::kRecord)) != 0) words << "--record";
  return words.join(" or ");
}

QString Dashed(const CommandOption& option) {
  return "--" + QString::fromUtf8(option.name.data(), static_cast<qsizetype>(option.name.size()));
}

// The first argument that names no option of ours, as it was written; the
// parser would take "-export" as six short options and say only "e".
std::optional<QString> UnknownOption(const QStringList& arguments) {
  // mid(1) skips the program's name. Everything after "--" is a movie, and a lone "-" is a
  // positional argument.
  for (const QString& argument : arguments.mid(1)) {
    if (argument == "--") break;
    if (!argument.startsWith('-') || argument == "-") continue;
    // "--fps=30" is looked up as "--fps".
    const QString name = argument.section('=', 0, 0);
    if (name.startsWith("--")) {
      if (FindCommandOption(name.mid(2).toStdString()) == nullptr) return name;
      continue;
    }
    // A single dash counts only when it is followed by exactly one letter from the table. So
    // "-export" or "-e5" is reported whole.
    const bool short_known =
        name.size() == 2 && std::any_of(CommandOptions().begin(), CommandOptions().end(),
                                        [&](const CommandOption& option) {
                                          return option.short_name != '\0' &&
                                                 name[1] == QChar(option.short_name);
                                        });
    if (!short_known) return name;
  }
  return std::nullopt;
}

QString Word(std::string_view word) {
  return QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size()));
}

// The kind an OUT's extension names; an AVI file for any other.
const ExportKind& KindOfFile(const QString& output) {
  // Only the last path part counts, so a dot in a folder name is not taken for an extension.
  // "out.d/clip" has no dot in its last part and gets the AVI kind. The suffix is lowered, so the
  // comparison ignores case.
  const QString suffix = output.section('/', -1).section('.', -1).toLower();
  for (const ExportKind& kind : ExportKinds()) {
    if (kind.by_extension && output.section('/', -1).contains('.') &&
        suffix == kind.default_suffix) {
      return kind;
    }
  }
  return FindExportKind("avi");
}

// The kind's codec words are compared with the given word exactly, case included.
bool Takes(const ExportKind& kind, const QString& word) {
  return std::any_of(kind.codec_words.begin(), kind.codec_words.end(),
                     [&](std::string_view taken) { return Word(taken) == word; });
}

// The first kind of file taking a codec; the AVI file for none.
const ExportKind& KindOfCodec(const QString& word) {
  // Kinds are tried in the order ExportKinds lists them, and only those chosen by extension.
  for (const ExportKind& kind : ExportKinds()) {
    if (kind.by_extension && Takes(kind, word)) return kind;
  }
  return FindExportKind("avi");
}

QString KindCodecs(const ExportKind& kind) {
  QStringList words;
  for (const std::string_view word : kind.codec_words) words << Word(word);
  return words.join(" or ");
}

// An empty result means the value is usable. Only --export refuses a last part that names a
// folder, such as "out/" or "out/..".
QString UsableOutput(const QString& option, const QString& value) {
  if (value.isEmpty()) return option + " needs a name";
  const QString last = value.section('/', -1);
  if (option == "--export" && (last.isEmpty() || last == "." || last == "..")) {
    return option + " needs a file name, not a folder: '" + Printable(value) + "'";
  }
  return {};
}

// A number of seconds the option gives, above 0 (or at 0, when allowed).
std::optional<double> Seconds(const QString& text, bool zero_allowed) {
  bool ok = false;
  const double seconds = text.toDouble(&ok);
  // NaN and infinity fail isfinite. Values above 1e9 are refused. "0" passes only when
  // zero_allowed is set.
  if (!ok || !std::isfinite(seconds) || seconds < 0 || (seconds == 0 && !zero_allowed) ||
      seconds > 1e9) {
    return std::nullopt;
  }
  return seconds;
}

// Takes the parser's set and value lambdas as they are. The invocation comes in by value and goes
// back out with the recording fields filled.
template <typename Set, typename Value>
Invocation ParseRecording(Invocation invocation, const Set& set, const Value& value) {
  invocation.output = value("record");
  if (invocation.output.isEmpty()) return Usage("--record needs a name for OUT");
  if (invocation.movies.size() != 1) return Usage("--record takes one camera URL");
  // The single positional argument moves from movies into camera, so movies ends up empty.
  invocation.camera = invocation.movies.takeFirst();
  const QString scheme = invocation.camera.section(':', 0, 0).toLower();
  if ((scheme != "http" && scheme != "https") || !invocation.camera.contains("://")) {
    return Usage("--record takes a camera's http:// or https:// URL, not '" +
                 Printable(invocation.camera) + "'");
  }
  if (set("frames")) {
    bool ok = false;
    const qlonglong frames = value("frames").toLongLong(&ok);
    if (!ok || frames < 1) return Usage("--frames takes a whole number from 1");
    invocation.frame_limit = frames;
  }
  if (set("duration")) {
    invocation.duration = Seconds(value("duration"), false);
    if (!invocation.duration) return Usage("--duration takes a number of seconds above 0");
  }
  // --timeout must be above 0, and --reconnect-for may be 0. Each value is written through its
  // pointer into the invocation's field.
  for (const auto& [name, target, zero_allowed] :
       {std::tuple{"timeout", &invocation.timeout, false},
        std::tuple{"reconnect-for", &invocation.reconnect_for, true}}) {
    if (!set(name)) continue;
    const std::optional<double> seconds = Seconds(value(name), zero_allowed);
    if (!seconds) {
      return Usage(
          QString("--%1 takes a number of seconds%2").arg(name, zero_allowed ? "" : " above 0"));
    }
    *target = *seconds;
  }
  invocation.user = value("user");
  invocation.trusted_certificate = value("trust-cert");
  // Thirty-two hex pairs, each but the last optionally followed by a colon. The check runs only
  // when --trust-cert is given; user is copied even when empty.
  if (set("trust-cert") && !QRegularExpression("^([0-9A-Fa-f]{2}:?){31}[0-9A-Fa-f]{2}$")
                                .match(invocation.trusted_certificate)
                                .hasMatch()) {
    return Usage("--trust-cert takes a SHA-256 fingerprint: 64 hex digits, colons allowed");
  }
  invocation.overwrite = set("overwrite");
  return invocation;
}

}  // namespace

QStringList ArgumentsOf(int argc, char** argv) {
  QStringList arguments;
  // Each argv entry becomes a name from its raw bytes.
  for (int i = 0; i < argc; ++i) arguments << FileNameFromBytes(argv[i]);
  return arguments;
}

QString CodecWord(std::uint32_t handler) {
  for (const CodecName& word : kCodecWords) {
    if (word.code == handler) return word.word;
  }
  // A code missing from the table is shown as its four characters.
  return FourCCText(handler).c_str();
}

QString CodecListText() {
  QString text;
  for (const ExportKind& kind : ExportKinds()) {
    if (!kind.by_extension) continue;
    QStringList words;
    for (const std::string_view word : kind.codec_words) {
      const std::optional<VideoCodec> codec = VideoCodecNamed(word);
      // A codec whose encoder is absent on this system is still listed, with the missing encoder's
      // name after it.
      words << Word(word) + (codec && !VideoEncoderPresent(*codec)
                                 ? " (missing: " + Word(VideoCodecOf(*codec).encoder) + ")"
                                 : QString());
    }
    text += "." + QString(kind.default_suffix) + ": " + words.join(", ") + "\n";
  }
  return text;
}

QString VersionText() {
  // VELMORA_VERSION must be a string literal, since it is joined to the text around it.
  return QStringLiteral("velmorascope " VELMORA_VERSION
                        "\nCopyright (c) the Velmorascope developers\nLicense MIT\n");
}

Invocation ParseCommandLine(const QStringList& arguments) {
  // Runs before the parser, so the message names the argument exactly as it was typed.
  if (const std::optional<QString> unknown = UnknownOption(arguments)) {
    return Usage("unknown option '" + Printable(*unknown) + "'");
  }
  QCommandLineParser parser;
  parser.setApplicationDescription(kDescription);
  // Each table entry is kept beside its parser option. The mode check below can then ask the
  // parser by option and read the allowed modes from the table.
  std::vector<std::pair<const CommandOption*, QCommandLineOption>> options;
  for (const CommandOption& option : CommandOptions()) {
    QStringList names{QString::fromUtf8(option.name.data(), qsizetype(option.name.size()))};
    // The one-letter name goes first when the table has one.
    if (option.short_name != '\0') names.prepend(QString(QChar(option.short_name)));
    options.emplace_back(
        &option,
        QCommandLineOption(
            names, QString::fromUtf8(option.help.data(), qsizetype(option.help.size())),
            QString::fromUtf8(option.value_name.data(), qsizetype(option.value_name.size()))));
    parser.addOption(options.back().second);
  }
  parser.addPositionalArgument(
      "MOVIE", "The movie to show, or the movies to export; or a camera's http(s) URL to watch.",
      "[MOVIE...]");
  // For instance, an option given without the value it needs.
  if (!parser.parse(arguments)) return Usage(parser.errorText());
  const auto set = [&](std::string_view name) {
    return parser.isSet(QString::fromUtf8(name.data(), qsizetype(name.size())));
  };
  const auto value = [&](std::string_view name) {
    return parser.value(QString::fromUtf8(name.data(), qsizetype(name.size())));
  };

  if (set("help")) {
    Invocation invocation;
    invocation.mode = Invocation::Mode::kHelp;
    invocation.text = parser.helpText();
    // Without an application object the parser cannot know the program's name.
    invocation.text.replace("<executable_name>", "velmorascope");
    return invocation;
  }
  if (set("version")) {
    Invocation invocation;
    invocation.mode = Invocation::Mode::kVersion;
    invocation.text = VersionText();
    return invocation;
  }

  if (set("list-codecs")) {
    Invocation invocation;
    invocation.mode = Invocation::Mode::kListCodecs;
    return invocation;
  }

  Invocation invocation;
  // Counting the three places catches any two of them given together.
  const int places = int{set("export")} + int{set("export-dir")} + int{set("export-frames")};
  if (places > 1) {
    return Usage("give one of --export OUT, --export-dir DIR and --export-frames DIR");
  }
  const bool exporting = places == 1;
  if (exporting && set("thumbnail")) return Usage("--thumbnail goes without --export");
  if ((exporting || set("thumbnail")) && set("record")) {
    return Usage("--record goes without --export and --thumbnail");
  }
  // --export-frames wins, giving kFrames. --export and --export-dir share kExport; after them come
  // thumbnail, then record, then the window.
  const RunMode mode = set("export-frames") ? RunMode::kFrames
                       : exporting          ? RunMode::kExport
                       : set("thumbnail")   ? RunMode::kThumbnail
                       : set("record")      ? RunMode::kRecord
                                            : RunMode::kWindow;
  // kFrames also becomes Mode::kExport, because exporting is true for it.
  invocation.mode = exporting                     ? Invocation::Mode::kExport
                    : mode == RunMode::kThumbnail ? Invocation::Mode::kThumbnail
                    : mode == RunMode::kRecord    ? Invocation::Mode::kRecord
                                                  : Invocation::Mode::kWindow;
  // Any option set whose table entry lacks the chosen mode is refused, and the message names the
  // options that would allow it.
  for (const auto& [option, parsed] : options) {
    if (parser.isSet(parsed) && (option->modes & static_cast<unsigned>(mode)) == 0) {
      return Usage(Dashed(*option) + " goes with " + ModesWords(option->modes));
    }
  }
  invocation.movies = parser.positionalArguments();
  if (set("scan-window")) {
    bool ok = false;
    const qlonglong bytes = value("scan-window").toLongLong(&ok);
    // The range is ScanWindowSize through kLargestScanWindow, inclusive.
    if (!ok || bytes < ScanWindowSize || bytes > kLargestScanWindow) {
      return Usage("--scan-window takes a number of bytes from 150000 to 67108864");
    }
    invocation.scan_window = bytes;
  }
  if (mode == RunMode::kThumbnail) {
    if (invocation.movies.size() != 2) return Usage("--thumbnail takes MOVIE and OUT");
    // The last positional argument is OUT. "a.mjpg b.png" gives the movie "a.mjpg" and the output
    // "b.png".
    invocation.output = invocation.movies.takeLast();
    if (invocation.output.isEmpty()) return Usage("--thumbnail needs a name for OUT");
    bool ok = true;
    // ok stays true without --size, so the default of 256 passes the check below.
    if (set("size")) invocation.thumbnail_size = value("size").toInt(&ok);
    if (!ok || invocation.thumbnail_size < 1 || invocation.thumbnail_size > 4096) {
      return Usage("--size takes a whole number from 1 to 4096");
    }
    return invocation;
  }
  if (mode == RunMode::kRecord) return ParseRecording(invocation, set, value);
  if (!exporting) {
    // In the window mode, zero or one movie is allowed.
    if (invocation.movies.size() > 1) return Usage("the window opens one MOVIE");
    return invocation;
  }

  if (set("export-frames")) {
    invocation.frames_folder = value("export-frames");
    if (invocation.frames_folder.isEmpty()) return Usage("--export-frames needs a name");
    if (invocation.movies.isEmpty()) return Usage("--export-frames takes one MOVIE or more");
  }
  if (set("export")) {
    invocation.output = value("export");
    if (const QString wrong = UsableOutput("--export", invocation.output); !wrong.isEmpty()) {
      return Usage(wrong);
    }
    if (invocation.movies.size() != 1) return Usage("--export takes exactly one MOVIE");
  } else if (set("export-dir")) {
    invocation.output_folder = value("export-dir");
    if (const QString wrong = UsableOutput("--export-dir", invocation.output_folder);
        !wrong.isEmpty()) {
      return Usage(wrong);
    }
    if (invocation.movies.isEmpty()) return Usage("--export-dir takes one MOVIE or more");
  }
  const QString codec_word = value("codec");
  // The kind comes from the mode first, then from OUT's extension, then from the --codec word, and
  // otherwise it is the AVI kind.
  const ExportKind& kind = set("export-frames") ? FindExportKind("jpeg-files")
                           : set("export")      ? KindOfFile(invocation.output)
                           : set("codec")       ? KindOfCodec(codec_word)
                                                : FindExportKind("avi");
  invocation.kind = std::string(kind.key);
  // Without --codec, the kind's first codec word is taken. A kind with no codec words gives an
  // empty word.
  const QString chosen = set("codec")               ? codec_word
                         : kind.codec_words.empty() ? QString()
                                                    : Word(kind.codec_words[0]);
  // KindOfCodec falls back to AVI. If even that kind refuses the word, no kind takes it and the
  // word is unknown. Otherwise the word belongs to another kind, and the message lists what this
  // kind takes.
  if (set("codec") && !Takes(kind, chosen)) {
    if (!Takes(KindOfCodec(codec_word), chosen)) {
      return Usage("unknown codec '" + Printable(codec_word) + "'");
    }
    return Usage("--codec " + Printable(codec_word) + " does not go in ." + kind.default_suffix +
                 " files; they take " + KindCodecs(kind));
  }
  // Either field may be set: video_codec when the word names a video codec, codec when it is an
  // AVI word. Otherwise each keeps its default.
  if (const std::optional<VideoCodec> video = VideoCodecNamed(chosen.toStdString())) {
    invocation.video_codec = *video;
  }
  for (const CodecName& word : kCodecWords) {
    if (chosen == word.word) invocation.codec = word.code;
  }
  bool ok = true;
  // ok stays true without --quality, so the default of 75 passes the check.
  if (set("quality")) invocation.quality = value("quality").toInt(&ok);
  if (!ok || invocation.quality < 0 || invocation.quality > 100) {
    return Usage("--quality takes a whole number from 0 to 100");
  }
  if (set("fps")) {
    const double fps = value("fps").toDouble(&ok);
    // The value must both convert to a FrameRate and lie within 1 to 240.
    const std::optional<FrameRate> rate = FrameRateOf(fps);
    if (!ok || !rate || fps < kSlowestRate || fps > kFastestRate) {
      return Usage("--fps takes a number from 1 to 240");
    }
    invocation.frame_rate = *rate;
  }
  if (set("from")) {
    invocation.from = ParsePoint(value("from"));
    if (!invocation.from) return Usage("--from takes a frame number or a percentage");
  }
  if (set("to")) {
    invocation.to = ParsePoint(value("to"));
    if (!invocation.to) return Usage("--to takes a frame number or a percentage");
  }
  // Only points in the same unit are compared here, and equal points are refused: "--from 10 --to
  // 10" is an error. A frame number against a percentage is not compared.
  if (invocation.from && invocation.to) {
    const RangePoint& a = *invocation.from;
    const RangePoint& b = *invocation.to;
    if ((a.frame && b.frame && *a.frame >= *b.frame) ||
        (a.percent && b.percent && *a.percent >= *b.percent)) {
      return Usage("--from must come before --to");
    }
  }
  invocation.overwrite = set("overwrite");
  return invocation;
}

}  // namespace velmora
