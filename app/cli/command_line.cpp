#include "app/cli/command_line.h"

#include <QCommandLineParser>
#include <cmath>
#include <numeric>

#include "app/cli/options.h"
#include "app/cli/printable.h"
#include "movie/frame_scanner.h"
#include "platform/avi_writer.h"

namespace velmora {
namespace {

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

constexpr double kSlowestRate = 1;
constexpr double kFastestRate = 240;

struct CodecName {
  const char* word;
  std::uint32_t code;
};

constexpr CodecName kCodecWords[] = {
    {"raw", kUncompressedFrames},
    {"msvideo1", FourCC("msvc")},
    {"cinepak", FourCC("cvid")},
    {"msmpeg4v2", FourCC("mp42")},
};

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

Invocation Usage(const QString& text) {
  Invocation invocation;
  invocation.mode = Invocation::Mode::kUsageError;
  invocation.text = text;
  return invocation;
}

// The options that choose the modes an option goes with, as a person types
// them.
QString ModesWords(unsigned modes) {
  QStringList words;
  if ((modes & static_cast<unsigned>(RunMode::kExport)) != 0) words << "--export or --export-dir";
  if ((modes & static_cast<unsigned>(RunMode::kFrames)) != 0) words << "--export-frames";
  if ((modes & static_cast<unsigned>(RunMode::kThumbnail)) != 0) words << "--thumbnail";
  return words.join(" or ");
}

QString Dashed(const CommandOption& option) {
  return "--" + QString::fromUtf8(option.name.data(), static_cast<qsizetype>(option.name.size()));
}

// The first argument that names no option of ours, as it was written; the
// parser would take "-export" as six short options and say only "e".
std::optional<QString> UnknownOption(const QStringList& arguments) {
  for (const QString& argument : arguments.mid(1)) {
    if (argument == "--") break;
    if (!argument.startsWith('-') || argument == "-") continue;
    const QString name = argument.section('=', 0, 0);
    if (name.startsWith("--")) {
      if (FindCommandOption(name.mid(2).toStdString()) == nullptr) return name;
      continue;
    }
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

QString UsableOutput(const QString& option, const QString& value) {
  if (value.isEmpty()) return option + " needs a name";
  const QString last = value.section('/', -1);
  if (option == "--export" && (last.isEmpty() || last == "." || last == "..")) {
    return option + " needs a file name, not a folder: '" + Printable(value) + "'";
  }
  return {};
}

}  // namespace

QString CodecWord(std::uint32_t handler) {
  for (const CodecName& word : kCodecWords) {
    if (word.code == handler) return word.word;
  }
  return FourCCText(handler).c_str();
}

QString VersionText() {
  return QStringLiteral("velmorascope " VELMORA_VERSION
                        "\nCopyright (c) the Velmorascope developers\nLicense MIT\n");
}

std::optional<FrameRate> FrameRateOf(double frames_per_second) {
  // Beyond a million frames a second no rate is meant, and the thousandths
  // below would not fit the file's 32 bits.
  if (!std::isfinite(frames_per_second) || frames_per_second <= 0 || frames_per_second > 1e6) {
    return std::nullopt;
  }
  const double whole = std::round(frames_per_second);
  if (std::abs(frames_per_second - whole) < 1e-9) {
    return FrameRate{static_cast<std::int32_t>(whole), 1};
  }
  const double ntsc = std::round(frames_per_second * 1.001);
  if (std::abs(frames_per_second - ntsc * 1000 / 1001) < 0.0051) {
    return FrameRate{static_cast<std::int32_t>(ntsc) * 1000, 1001};
  }
  const auto thousandths = static_cast<std::int32_t>(std::round(frames_per_second * 1000));
  const std::int32_t common = std::gcd(thousandths, 1000);
  return FrameRate{thousandths / common, static_cast<std::uint32_t>(1000 / common)};
}

Invocation ParseCommandLine(const QStringList& arguments) {
  if (const std::optional<QString> unknown = UnknownOption(arguments)) {
    return Usage("unknown option '" + Printable(*unknown) + "'");
  }
  QCommandLineParser parser;
  parser.setApplicationDescription(kDescription);
  std::vector<std::pair<const CommandOption*, QCommandLineOption>> options;
  for (const CommandOption& option : CommandOptions()) {
    QStringList names{QString::fromUtf8(option.name.data(), qsizetype(option.name.size()))};
    if (option.short_name != '\0') names.prepend(QString(QChar(option.short_name)));
    options.emplace_back(
        &option,
        QCommandLineOption(
            names, QString::fromUtf8(option.help.data(), qsizetype(option.help.size())),
            QString::fromUtf8(option.value_name.data(), qsizetype(option.value_name.size()))));
    parser.addOption(options.back().second);
  }
  parser.addPositionalArgument("MOVIE", "The movie to show, or the movies to export.",
                               "[MOVIE...]");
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

  Invocation invocation;
  const int places = int{set("export")} + int{set("export-dir")} + int{set("export-frames")};
  if (places > 1) {
    return Usage("give one of --export OUT, --export-dir DIR and --export-frames DIR");
  }
  const bool exporting = places == 1;
  if (exporting && set("thumbnail")) return Usage("--thumbnail goes without --export");
  const RunMode mode = set("export-frames") ? RunMode::kFrames
                       : exporting          ? RunMode::kExport
                       : set("thumbnail")   ? RunMode::kThumbnail
                                            : RunMode::kWindow;
  invocation.mode = exporting                     ? Invocation::Mode::kExport
                    : mode == RunMode::kThumbnail ? Invocation::Mode::kThumbnail
                                                  : Invocation::Mode::kWindow;
  for (const auto& [option, parsed] : options) {
    if (parser.isSet(parsed) && (option->modes & static_cast<unsigned>(mode)) == 0) {
      return Usage(Dashed(*option) + " goes with " + ModesWords(option->modes));
    }
  }
  invocation.movies = parser.positionalArguments();
  if (set("scan-window")) {
    bool ok = false;
    const qlonglong bytes = value("scan-window").toLongLong(&ok);
    if (!ok || bytes < ScanWindowSize || bytes > kLargestScanWindow) {
      return Usage("--scan-window takes a number of bytes from 150000 to 67108864");
    }
    invocation.scan_window = bytes;
  }
  if (mode == RunMode::kThumbnail) {
    if (invocation.movies.size() != 2) return Usage("--thumbnail takes MOVIE and OUT");
    invocation.output = invocation.movies.takeLast();
    if (invocation.output.isEmpty()) return Usage("--thumbnail needs a name for OUT");
    bool ok = true;
    if (set("size")) invocation.thumbnail_size = value("size").toInt(&ok);
    if (!ok || invocation.thumbnail_size < 1 || invocation.thumbnail_size > 4096) {
      return Usage("--size takes a whole number from 1 to 4096");
    }
    return invocation;
  }
  if (!exporting) {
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
  invocation.codec = set("codec") ? 0 : kUncompressedFrames;
  for (const CodecName& word : kCodecWords) {
    if (codec_word == word.word) invocation.codec = word.code;
  }
  if (invocation.codec == 0) return Usage("unknown codec '" + Printable(codec_word) + "'");
  bool ok = true;
  if (set("quality")) invocation.quality = value("quality").toInt(&ok);
  if (!ok || invocation.quality < 0 || invocation.quality > 100) {
    return Usage("--quality takes a whole number from 0 to 100");
  }
  if (set("fps")) {
    const double fps = value("fps").toDouble(&ok);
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
