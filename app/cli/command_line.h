#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include <string>

#include "export/frame_rate.h"
#include "platform/video_format.h"

namespace velmora {

// Where a range starts or ends: a frame number, or a percentage of the file.
struct RangePoint {
  std::optional<int> frame;
  std::optional<double> percent;
};

// What the command line asks for.
struct Invocation {
  enum class Mode {
    kWindow,
    kHelp,
    kVersion,
    kListCodecs,
    kExport,
    kThumbnail,
    kRecord,
    kUsageError
  };
  Mode mode = Mode::kWindow;
  QString text;  // the help text, or what is wrong with the command line

  // The window's movie, or the movies to export: one into `output`, or
  // each into the folder.
  QStringList movies;
  QString output;
  QString output_folder;
  QString frames_folder;                       // each frame's bytes as a JPEG file of its own
  std::string kind = "avi";                    // the export kind's key
  std::uint32_t codec = 0;                     // an AVI file's: a four-character code
  VideoCodec video_codec = VideoCodec::kH264;  // a video kind's
  int quality = 75;                            // 0 to 100
  FrameRate frame_rate;
  std::optional<RangePoint> from;
  std::optional<RangePoint> to;
  bool overwrite = false;
  // The size of the steps' windows, for the window and the export alike.
  std::optional<std::int64_t> scan_window;
  // A thumbnail's longest side; its file is `output`.
  int thumbnail_size = 256;

  // A camera's recording into `output`, from `camera`, until any of the
  // limits; the password comes from the environment, never the command line.
  QString camera;
  std::optional<std::int64_t> frame_limit;
  std::optional<double> duration;  // seconds
  double timeout = 10;             // seconds without a first frame
  double reconnect_for = 60;       // seconds away before giving up
  QString user;
  QString trusted_certificate;  // a SHA-256 fingerprint
};

// The program's arguments as the bytes given: a name that is no UTF-8
// still names its file.
QStringList ArgumentsOf(int argc, char** argv);

// Reads the arguments (the program's name first), every option from the
// one table of them. An option that is not ours, or one the mode does not
// take, is a usage error; a movie whose name starts with '-' follows "--".
Invocation ParseCommandLine(const QStringList& arguments);

// The word --codec takes for a codec's code.
QString CodecWord(std::uint32_t handler);

// What --list-codecs prints: each kind of file OUT may be, and the codecs
// this system can write into it.
QString CodecListText();

// "velmorascope <version>" and the licence.
QString VersionText();

}  // namespace velmora
