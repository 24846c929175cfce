#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "export/avi_sink.h"
#include "export/frame_sink.h"

namespace velmora {

// What a kind's sink is made with. `place` is the name chosen: the file,
// or, for a set of files, the name they are numbered after (its ".jpg"
// dropped).
struct SinkRequest {
  std::string place;
  CodecChooser& chooser;  // for a kind that asks for a codec
  AviSinkOptions avi;     // for the AVI kind
  bool replace_existing = false;
};

// What an export can write, each kind one row: the words the window and
// the command line use for it, its save dialog, and the sink that writes
// it. The window's Export menu, its export and the command line read the
// table; nothing else chooses by kind.
struct ExportKind {
  std::string_view key;             // "avi", "jpeg-files"
  std::string_view option;          // the command line's, without dashes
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
};

std::span<const ExportKind> ExportKinds();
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
