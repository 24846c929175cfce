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
  // The size of the steps' windows, for the window and the export alike.
  std::optional<std::int64_t> scan_window;
};

// Reads the arguments (the program's name first). A command line without
// any of our options opens the window as it always has, whatever else it
// holds. With --scan-window alone, the window opens on the first MOVIE.
Invocation ParseCommandLine(const QStringList& arguments);

// "velmorascope <version>".
QString VersionText();

}  // namespace velmora
