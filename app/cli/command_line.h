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

// Frames per second as the file holds them: rate / scale.
struct FrameRate {
  std::int32_t rate = 25;
  std::uint32_t scale = 1;
  bool operator==(const FrameRate&) const = default;
};

// What the command line asks for.
struct Invocation {
  enum class Mode { kWindow, kHelp, kVersion, kExport, kThumbnail, kUsageError };
  Mode mode = Mode::kWindow;
  QString text;  // the help text, or what is wrong with the command line

  // The window's movie, or the movies to export: one into `output`, or
  // each into the folder.
  QStringList movies;
  QString output;
  QString output_folder;
  QString frames_folder;    // each frame's bytes as a JPEG file of its own
  std::uint32_t codec = 0;  // a four-character code
  int quality = 75;         // 0 to 100
  FrameRate frame_rate;
  std::optional<RangePoint> from;
  std::optional<RangePoint> to;
  bool overwrite = false;
  // The size of the steps' windows, for the window and the export alike.
  std::optional<std::int64_t> scan_window;
  // A thumbnail's longest side; its file is `output`.
  int thumbnail_size = 256;
};

// Reads the arguments (the program's name first), every option from the
// one table of them. An option that is not ours, or one the mode does not
// take, is a usage error; a movie whose name starts with '-' follows "--".
Invocation ParseCommandLine(const QStringList& arguments);

// A number of frames per second as the file holds it: whole numbers as
// they are, the NTSC rates (29.97, 23.976, 59.94...) as N*1000/1001, the
// rest to a thousandth. Nothing for a number that is not finite and
// above 0, or is above a million.
std::optional<FrameRate> FrameRateOf(double frames_per_second);

// The word --codec takes for a codec's code.
QString CodecWord(std::uint32_t handler);

// "velmorascope <version>" and the licence.
QString VersionText();

}  // namespace velmora
