#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "export/frame_sink.h"
#include "movie/player/command.h"
#include "movie/player/player.h"

namespace velmora {

// Which frames an export writes.
struct ExportBounds {
  // What the end is measured against.
  enum class Measure {
    kStreamPosition,  // the end of the window the last step read, as the window's export does
    kNextFrameStart,  // where the next frame starts: frames that start before the end
  };
  // The frame on screen is written first; else it only gives the format.
  bool write_frame_on_screen = false;
  // The offset the export ends at, asked before each frame: a window's
  // range may move while the export runs.
  std::function<std::int64_t()> end;
  Measure measure = Measure::kStreamPosition;
  // At most this many frames, damaged ones and the one on screen counted.
  std::optional<int> frame_limit;
};

// One export of the marked range into a sink. It drives the player: for
// each frame it steps forward, lets pending events run, and writes the
// frame now on screen, so the frame on screen is always the frame just
// written. It runs inside Run(); a stop only sets what Run reads before its
// next frame. It shows nothing: what the person is told comes from its
// signals.
class ExportJob : public QObject {
  Q_OBJECT

 public:
  enum class State { kIdle, kChoosing, kWriting, kStopping, kFinished, kFailed };
  // What the person is told, in the words of the one who shows it.
  enum class Notice {
    kUnsuitable,   // the sink cannot take these frames
    kWriteError,   // the sink took no more: said once an export
    kFormatError,  // a frame could not be made into the file's format
  };
  enum class Ending { kComplete, kAbandoned, kFailed };

  explicit ExportJob(Player& player, QObject* parent = nullptr);

  // Returns when the export has ended.
  void Run(FrameSink& sink, ExportBounds bounds);
  // Stops before the next frame; `quietly`, without the completion sound,
  // as when the program is closing.
  void RequestStop(bool quietly = false);

  State state() const { return state_; }
  bool Running() const;
  int FramesWritten() const { return frames_written_; }
  // Frames of the last export that could not be loaded or decompressed, a
  // stretch without frames counting once.
  int DamagedFrames() const { return damaged_frames_; }

 signals:
  void stateChanged(velmora::ExportJob::State state);
  // What the sink is, once it has started: its name and whether it took
  // the frames' format.
  void described(const QString& description, bool format_taken);
  void frameWritten(int frames_written);
  void noticed(velmora::ExportJob::Notice notice);
  void failed(velmora::Command command, const QString& text);
  // The sink has ended with a file at its name, and the export was not
  // ended by the program closing: the completion sound, when chosen.
  void completionSoundDue();
  // The writing side has closed: the controls are the person's again. A
  // stop closes it first, and the end of Run closes it once more.
  void stopped();
  void ended(velmora::ExportJob::Ending ending);

 private:
  void SetState(State state);
  bool Stopping() const { return state_ == State::kStopping; }
  // One frame on; false once nothing whole follows the last frame.
  bool BuildFrame();
  Stepped Step();
  // A damaged first frame: steps on through the range to the first frame
  // that decodes; no pixels when none does.
  Player::DecodedFrame FirstWholeFrame();
  void WriteFrame(const SinkFrame& frame);
  // The frame on screen, with these pixels.
  SinkFrame OnScreen(const DecodedBitmap* pixels) const;
  void NoteDamage(const QString& text);
  void SayWriteError();
  void Release();
  void StopWriting();
  void EndAfter(const std::exception& error);
  bool BeforeTheEnd() const;

  Player& player_;
  ExportBounds bounds_;
  int frames_passed_ = 0;  // frames the export has taken, written or not
  // The sink while it is open: from Run until it is finished.
  FrameSink* sink_ = nullptr;
  // The truth of where the export stands: kStopping from a stop, asked for
  // or forced by the sink, until Run returns.
  State state_ = State::kIdle;
  // How the export will end, as it learns it.
  struct Outcome {
    bool quiet = false;   // no completion sound
    bool failed = false;  // ended without its completion
    bool placed = false;  // the sink's file stands at its name
  } outcome_;
  // What is said once an export.
  struct Said {
    bool write_error = false;
    bool damage = false;
  } said_;
  bool in_stretch_ = false;  // passing bytes the step could only creep through
  int frames_written_ = 0;
  int damaged_frames_ = 0;
};

// A notice in the words the person is given, in a window or a terminal.
QString NoticeText(ExportJob::Notice notice);

}  // namespace velmora
