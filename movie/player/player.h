#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "movie/jpeg_picture.h"
#include "movie/movie_state.h"
#include "movie/player/command.h"

namespace velmora {

class Timer;

enum class JogButton { kForward, kBack };

// What a forward step came to: a frame shown, a frame that could not be
// loaded (the picture stays), a window without an end marker crept past a
// byte at a time, or nothing whole after the last frame.
enum class Stepped { kShown, kNotShown, kCrept, kNothingNew };

// The movie player: the open movie and its position, the frame on screen,
// playback with its frame delay, and the jog buttons' auto-repeat. It has
// no widgets: a window sends it commands and shows what its signals say.
//
// Timers follow one rule: a new interval, or switching a timer on, starts a
// fresh wait of the full interval; the same interval again, or switching on
// a timer that runs, changes nothing. The delay is a lower bound between two
// steps, and playback never catches up on a slow step.
class Player : public QObject {
  Q_OBJECT

 public:
  static constexpr int kShortestDelay = 33;
  static constexpr int kLongestDelay = 999999;
  static constexpr int kJogRepeat = 500;
  static constexpr int kFastJogRepeat = 100;  // while Shift is held

  explicit Player(int frame_delay, QObject* parent = nullptr);
  ~Player() override;

  // Releases the open movie, then opens the file and shows its first frame.
  // Throws the "Cannot open file" error, or the first frame's JpegError (the
  // movie then stays open), after the file name and the transport state have
  // changed.
  void Open(const QString& file_name);
  // Releases the movie's stream.
  void Close();

  // The forward step: a frame that cannot be shown leaves the picture as it
  // was; any other failure is thrown.
  Stepped StepForward();
  // After a step that crept, passes the rest of that stretch in one go, as
  // far as creeping on would go before a frame, the end of the file or the
  // last window before `bound`; nothing is shown.
  void SkipCreep(std::int64_t bound);
  // The back step; throws what went wrong, which its callers ignore.
  void StepBack();
  // The first frame. Throws when it cannot be shown, and then does not pause.
  void Home();
  // The tail of the movie; never fails, always pauses.
  void End();
  // A plain press, or a drag, at `x` on a progress bar `width` wide: pauses,
  // skips to the next frame boundary and steps forward from there.
  void SeekTo(int x, int width);

  void Run();
  void Pause();
  // The delay between frames, as typed: even outside the range, even 0.
  void SetDelay(int milliseconds);
  void PressJog(JogButton button, bool shift_held);
  void ReleaseJog(JogButton button);

  // The size of every window the steps read: the scanner's own unless a
  // larger one is asked for, for cameras whose frames are larger.
  void SetScanWindow(std::int64_t bytes) { movie_.window_size = bytes; }
  std::int64_t ScanWindow() const { return movie_.window_size; }

  // The movie's size, taken again: another program may still be writing it.
  void RefreshMovieSize();
  // Puts the movie back at `current_pos`, the stream's own position too, and
  // the bar at `bar_position`, without reading or showing a frame.
  void ReturnTo(std::int64_t current_pos, int bar_position);
  // Where the stream's own position stands: past the last window read.
  std::optional<std::int64_t> StreamPosition() const;

  // Playback held for a modal moment: returns whether it ran, which
  // RestorePlayback puts back. The Run and Pause buttons are not touched.
  bool SuspendPlayback();
  void RestorePlayback(bool playing);

  // The frame on screen decoded, or what its decode said when it could
  // not be decompressed; neither before the first frame.
  struct DecodedFrame {
    const DecodedBitmap* pixels = nullptr;
    std::optional<QString> error;
  };

  // A stream is open (the last open succeeded).
  bool HasMovie() const { return movie_.MovieStream != nullptr; }
  // A file of the movie's name exists now.
  bool MovieFileExists() const;
  // The transport controls are usable: set by every open.
  bool TransportEnabled() const { return transport_enabled_; }
  const QString& FileName() const { return file_name_; }
  // Where the next forward step reads, and the movie's size as last taken.
  std::int64_t CurrentPos() const { return movie_.CurrentPos; }
  std::int64_t MovieSize() const { return movie_.MovieSize; }
  int BarPosition() const { return bar_position_; }
  bool Playing() const;
  bool RunChosen() const { return run_chosen_; }
  int Delay() const { return delay_; }
  const QString& RateText() const { return rate_text_; }
  // The frame on screen: its bytes as the movie holds them and its header;
  // nullptr before the first.
  const JpegPicture* Picture() const { return picture_ ? &*picture_ : nullptr; }
  // Right after a forward step, the frame it cut as the movie stores it,
  // whether or not it could be shown: the camera's data as it is, for an
  // export that copies frames.
  std::span<const std::uint8_t> SteppedBytes() const {
    return stepped_shown_ && picture_ ? picture_->stored_bytes() : stepped_.stored_bytes();
  }
  // The frame decoded on first use, for a user that reports its failure
  // itself (the export): nothing is said of it here.
  DecodedFrame DecodeFrame();
  // The same for the screen, for a view of `view_width` x `view_height`:
  // decoded at a fraction of the frame's size when the view is at most
  // half of it (ScreenScale). A frame that cannot be decompressed is
  // reported as a failed paint, once, from the event loop; nullptr then.
  const DecodedBitmap* PixelsToShow(int view_width, int view_height);

 signals:
  void movieChanged();
  void pictureChanged();
  void barPositionChanged(int position);
  void rateTextChanged(const QString& text);
  void playbackChanged();
  void failed(velmora::Command command, const QString& text);

 private:
  void ShowFrame(FrameStream frame);
  // The forward step's half after the read: a frame that cannot be shown
  // leaves the picture as it was.
  bool ShowStepped(FrameStream frame);
  void PutProgressOnBar();
  void SetBarPosition(int position);
  void SetPlaying(bool playing);
  void SetRunChosen(bool chosen);
  Timer& RepeatTimer(JogButton button);
  void RunTimed(Command command, const std::function<void()>& step);

  MovieState movie_;
  QString file_name_;
  bool transport_enabled_ = false;
  std::optional<JpegPicture> picture_;
  // The last forward step's cut, kept only when it could not be shown: a
  // second hold on the picture's window would keep the pool from reusing it.
  FrameStream stepped_;
  bool stepped_shown_ = false;
  int bar_position_ = 0;
  int delay_ = 0;
  QString rate_text_ = "fps";
  bool run_chosen_ = false;
  bool was_playing_ = false;  // when a jog button went down
  std::unique_ptr<Timer> frame_timer_;
  std::unique_ptr<Timer> forward_repeat_;
  std::unique_ptr<Timer> back_repeat_;
};

}  // namespace velmora
