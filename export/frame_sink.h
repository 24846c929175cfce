#pragma once

#include <QString>
#include <cstdint>
#include <span>
#include <string>

#include "movie/decoded_bitmap.h"

namespace velmora {

// How a sink took the start of an export.
enum class SinkStart {
  kWriting,     // frames may come; a sink with nowhere to put them says so at the first
  kAbandoned,   // the person chose nothing: no file, nothing to say
  kUnsuitable,  // what was chosen cannot take these frames; finished, the file has none
};

// How a sink took one frame.
enum class SinkWrite {
  kWritten,
  kRefused,  // the file took no more: a full disk, or nowhere to write
  kBroken,   // the frame could not be made into the file's format
};

// How a sink ended its file.
enum class SinkFinish {
  kPlaced,          // the file stands at its name
  kPlacedShort,     // it does, but the disk took no more before the last frames
  kNothingToPlace,  // no file was begun, or it was abandoned
  kFailed,          // the file could not take its place, which is as it was
};

// One frame as an export hands it on: its bytes exactly as the movie holds
// them, and, for a sink that needs pixels, its decoded picture.
struct SinkFrame {
  // Empty where the movie held no frame (a stretch the step crept through).
  std::span<const std::uint8_t> bytes;
  // Only for a sink that needs pixels; nullptr where the frame could not
  // be decoded, and such a sink writes the frame before it again.
  const DecodedBitmap* pixels = nullptr;
};

// What a sink wrote, for the one who reports it.
struct SinkReport {
  int frames = 0;          // written, each whole
  int system_error = 0;    // why the disk took no more, or a file no place: errno
  bool placed = false;     // what was written stands at its name
  std::string last_place;  // the file written last, or that failed
};

// Where an export's frames go: one file, or one set of files, of one kind,
// for one export. It shows nothing; what it must ask the person goes
// through what it is given.
class FrameSink {
 public:
  virtual ~FrameSink() = default;

  // Whether the frames must be decoded for it; a sink of the frames' own
  // bytes spares the export every decode.
  virtual bool NeedsPixels() const { return true; }
  // Prepares for frames like `first`; no pixels when there is no picture.
  virtual SinkStart Start(const SinkFrame& first) = 0;
  // What the export is called while it runs (a codec's name), and whether
  // the file's format was taken, which the window's caption shows.
  virtual QString Description() const = 0;
  virtual bool FormatTaken() const = 0;
  // One frame. The bytes and pixels are the caller's again once it returns.
  virtual SinkWrite Write(const SinkFrame& frame) = 0;
  // Ends the file; once, and a second call finds nothing more to do.
  virtual SinkFinish Finish() = 0;
  virtual SinkReport Report() const = 0;
};

}  // namespace velmora
