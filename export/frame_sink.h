#pragma once

#include <QString>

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
  kNothingToPlace,  // no file was begun, or it was abandoned
  kFailed,          // the file could not take its place, which is as it was
};

// Where an export's frames go: one file of one kind, for one export. It
// shows nothing; what it must ask the person goes through what it is given.
class FrameSink {
 public:
  virtual ~FrameSink() = default;

  // Prepares for frames like `first`; nullptr when there is no picture.
  virtual SinkStart Start(const DecodedBitmap* first) = 0;
  // What the export is called while it runs (a codec's name), and whether
  // the file's format was taken, which the window's caption shows.
  virtual QString Description() const = 0;
  virtual bool FormatTaken() const = 0;
  // One frame; nullptr writes the frame before it again.
  virtual SinkWrite Write(const DecodedBitmap* frame) = 0;
  // Ends the file; once, and a second call finds nothing more to do.
  virtual SinkFinish Finish() = 0;
};

}  // namespace velmora
