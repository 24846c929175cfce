#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "export/avi_sink.h"
#include "export/frame_rate.h"
#include "export/frame_sink.h"
#include "export/video_sink.h"

namespace velmora {

// What a kind's sink is made with. `place` is the name chosen: the file,
// or, for a set of files, the name they are numbered after (its ".jpg"
// dropped).
struct SinkRequest {
  std::string place;
  CodecChooser& chooser;  // for a kind that asks for a codec
  FrameRate rate;
  bool ask_for_codec = true;  // the AVI kind's: else uncompressed frames
  VideoChoice video;          // the video kinds'
  bool replace_existing = false;
  // Whether a file of no frames, or one whose disk took no more, still
  // takes its place; without, the place is left as it was.
  bool place_empty_file = true;
  bool place_failed_file = true;
};

// What an export can write, each kind one row: the words the window and
// the command line use for it, its save dialog, and the sink that writes
// it. The window's Export menu, its export and the command line read the
// table; nothing else chooses by kind.
struct ExportKind {
  std::string_view key;             // "avi", "jpeg-files"
  const char* menu_words;           // the Export menu's entry
  const char* caption_words;        // "[Exporting …]" while it runs
  const char* name_filter;          // the save dialog's
  const char* default_suffix;       // added to a bare name
  const char* completion;           // said when it ends, %1 the name below
  bool completion_names_last_file;  // %1: the last file written, else the name chosen
  const char* write_error;          // said when the disk takes no more
  const char* kept_unit;            // "frames", "files": what a failure keeps
  // The first file of the set an export to `place` would replace, which the
  // person is asked about first; nullptr where the save dialog asks.
  std::optional<std::string> (*existing)(const std::string& place);
  std::unique_ptr<FrameSink> (*make_sink)(const SinkRequest& request);
  // The codecs --codec takes for it, the first its default; the video
  // kinds' are VideoCodecNamed words.
  std::span<const std::string_view> codec_words;
  // Whether the kind is chosen on the command line by OUT's extension (the
  // default suffix) rather than by an option of its own.
  bool by_extension;
};

std::span<const ExportKind> ExportKinds();
// Whether a kind's files carry video codecs, each asked for in a dialog.
bool IsVideoKind(const ExportKind& kind);
// Why a kind cannot be written on this system: "" when it can. Loads the
// media module for a video kind.
std::string KindUnavailable(const ExportKind& kind);
// The video codecs of a kind, in its order.
std::vector<VideoCodec> KindVideoCodecs(const ExportKind& kind);
// The kind of that key; the AVI export for a key of none.
const ExportKind& FindExportKind(std::string_view key);

// A set of files' folder and the name they are numbered after, from the
// name chosen for them.
struct FilesPlace {
  std::string folder;
  std::string name;
};
FilesPlace FilesPlaceOf(const std::string& place);

}  // namespace velmora
