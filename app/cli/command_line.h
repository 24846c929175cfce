#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace velmora {

// Where a range starts or ends: a frame number, or a percentage of the file.
struct RangePoint {
  std::optional<int> frame;
  std::optional<double> percent;
};

// What the command line asks for.
struct Invocation {
  enum class Mode { kWindow, kHelp, kVersion, kExport, kUsageError };
  Mode mode = Mode::kWindow;
  QString text;  // the help text, or what is wrong with the command line

  // An export: one movie into `output`, or each movie into the folder.
  QString output;
  QString output_folder;
  QStringList movies;
  std::uint32_t codec = 0;  // a four-character code
  int quality = 75;         // 0 to 100
  int frames_per_second = 1;
  std::optional<RangePoint> from;
  std::optional<RangePoint> to;
  bool overwrite = false;
};

// Reads the arguments (the program's name first). A command line without
// any of the export's options, --help or --version opens the window as it
// always has, whatever else it holds.
Invocation ParseCommandLine(const QStringList& arguments);

// "velmorascope <version>".
QString VersionText();

}  // namespace velmora
