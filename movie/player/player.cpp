/*
 * Drives playback of the open movie with three timers, the frame tick and the forward and back jog
 * repeats. Each step calls a navigation function on the movie state, puts progress on the bar and
 * loads the frame as a picture, emitting signals for the view. Failures of timed steps are
 * reported through failed with their command, and pixels are decoded only when the view asks.
 * Playing is the frame timer's enabled flag, while run_chosen_ holds whether the person chose to
 * run.
 */
#include "movie/player/player.h"
#include "platform/file_name.h"

#include <QFile>
#include <QLocale>
#include <QTimer>
#include <algorithm>

#include "movie/frame_rate_text.h"
#include "movie/navigation.h"
#include "movie/screen_scale.h"
#include "platform/keyboard.h"
#include "platform/read_only_file.h"
#include "platform/timer.h"

namespace velmora {

Player::Player(int frame_delay, QObject* parent)
    : QObject(parent),
      frame_timer_(CurrentTimerFactory().Create()),
      forward_repeat_(CurrentTimerFactory().Create()),
      back_repeat_(CurrentTimerFactory().Create()) {
  frame_timer_->OnTimer = [this] { RunTimed(Command::kFrameTick, [this] { StepForward(); }); };
  forward_repeat_->OnTimer = [this] {
    // The interval is set again on each tick, so pressing or releasing Shift while holding changes
    // the speed from the next tick.
    forward_repeat_->SetInterval(ShiftIsDown() ? kFastJogRepeat : kJogRepeat);
    RunTimed(Command::kForwardRepeat, [this] { StepForward(); });
  };
  back_repeat_->OnTimer = [this] {
    back_repeat_->SetInterval(ShiftIsDown() ? kFastJogRepeat : kJogRepeat);
    RunTimed(Command::kBackRepeat, [this] { StepBack(); });
  };
  SetDelay(frame_delay);
}

Player::~Player() = default;

void Player::RunTimed(Command command, const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& error) {
    // The error leaves the timer callback as a signal instead of propagating out of it.
    emit failed(command, QString::fromUtf8(error.what()));
  }
}

bool Player::MovieFileExists() const {
  return FileExists(movie_.MovieFileName);
}

bool Player::Playing() const {
  return frame_timer_->Enabled();
}

void Player::Open(const QString& file_name) {
  // The old stream is dropped before the open, so a failed open leaves no stream open; the name
  // and transport state are still set and announced.
  movie_.MovieStream.reset();
  movie_.MovieFileName = FileNameBytes(file_name);
  file_name_ = file_name;
  transport_enabled_ = MovieFileExists();
  emit movieChanged();
  OpenMovieStream(movie_, movie_.MovieFileName);
  SetBarPosition(0);
  ShowFrame(TakeFirstFrame(movie_));
}

void Player::Close() {
  movie_.MovieStream.reset();
}

// The new picture takes over the pixel storage of the one it replaces.
void Player::ShowFrame(FrameStream frame) {
  // Load reads the header here, so a bad frame throws before the current picture is touched.
  JpegPicture next = JpegPicture::Load(std::move(frame));
  if (picture_) next.ReusePixelsOf(*picture_);
  picture_.emplace(std::move(next));
  emit pictureChanged();
}

void Player::SetBarPosition(int position) {
  if (position == bar_position_) return;
  bar_position_ = position;
  emit barPositionChanged(position);
}

// The bar holds its position within 0 to 100, though a step may go past
// the end of the movie.
void Player::PutProgressOnBar() {
  SetBarPosition(static_cast<int>(
      std::clamp<std::int64_t>(ProgressPercent(movie_.CurrentPos, movie_.MovieSize), 0, 100)));
}

Stepped Player::StepForward() {
  if (!HasMovie()) return Stepped::kNothingNew;
  ForwardCut cut = ForwardStepCut(movie_);
  // The frame stays in stepped_ only when it could not be shown.
  stepped_ = cut.frame;
  stepped_shown_ = ShowStepped(std::move(cut.frame));
  if (stepped_shown_) stepped_ = {};
  const bool shown = stepped_shown_;
  // A creep or an end without a whole frame is reported as such, though ShowStepped still tried to
  // show the cut bytes.
  switch (cut.found) {
    case ForwardFind::kCreep:
      return Stepped::kCrept;
    case ForwardFind::kNothingWhole:
      return Stepped::kNothingNew;
    case ForwardFind::kFrame:
      break;
  }
  return shown ? Stepped::kShown : Stepped::kNotShown;
}

void Player::SkipCreep(std::int64_t bound) {
  if (!HasMovie()) return;
  velmora::SkipCreep(movie_, bound);
  PutProgressOnBar();
}

bool Player::ShowStepped(FrameStream frame) {
  PutProgressOnBar();
  // Unlike StepBack and Home, a failed load is swallowed here, after the bar has moved.
  try {
    ShowFrame(std::move(frame));
    return true;
  } catch (const std::exception&) {
    return false;  // the picture stays as it was
  }
}

void Player::StepBack() {
  if (!HasMovie()) return;
  FrameStream frame = BackStep(movie_);
  PutProgressOnBar();
  ShowFrame(std::move(frame));
}

void Player::Home() {
  if (!HasMovie()) return;
  FrameStream frame = HomeStep(movie_);
  PutProgressOnBar();
  ShowFrame(std::move(frame));
  Pause();
}

void Player::End() {
  SetPlaying(false);
  // Pause is reached even when EndStep or the load throws, so the movie always ends up paused.
  try {
    if (HasMovie()) {
      FrameStream frame = EndStep(movie_);
      PutProgressOnBar();
      ShowFrame(std::move(frame));
    }
  } catch (const std::exception&) {
    // Whatever went wrong, the movie pauses at its end.
  }
  Pause();
}

void Player::SeekTo(int x, int width) {
  if (!HasMovie() || !MovieFileExists()) return;
  // The size is taken again since the file may have grown; e.g. x 150 of width 300 gives bar 50,
  // and a 10000-byte movie then seeks from 5000.
  movie_.MovieSize = movie_.MovieStream->Size();
  SetBarPosition(BarPositionAt(x, width));
  movie_.CurrentPos = OffsetAtBarPosition(bar_position_, movie_.MovieSize);
  Pause();
  // The skip to a frame boundary, then the frame timer's step from it, whose
  // failures are ignored as the timer's are.
  try {
    ShowStepped(SeekStep(movie_, movie_.CurrentPos));
  } catch (const std::exception& error) {
    // Only a failure of the seek's own read reaches the view; ShowStepped has already swallowed a
    // failed load.
    emit failed(Command::kSeek, QString::fromUtf8(error.what()));
  }
}

Player::DecodedFrame Player::DecodeFrame() {
  if (!picture_) return {};
  try {
    if (const DecodedBitmap* pixels = picture_->Bitmap()) return {pixels, std::nullopt};
  } catch (const std::exception& error) {
    return {nullptr, QString::fromUtf8(error.what())};
  }
  // Reached once the picture has failed before: Bitmap returns null and the stored message is
  // reported.
  return {nullptr, QString::fromStdString(picture_->DecodeError())};
}

const DecodedBitmap* Player::PixelsToShow(int view_width, int view_height) {
  if (!picture_) return nullptr;
  try {
    const JpegHeader& header = picture_->header();
    return picture_->Bitmap(ScreenScale(header.width, header.height, view_width, view_height));
  } catch (const std::exception& error) {
    // A JPEG error, or no memory for the pixels: thrown once per picture,
    // which is never decompressed again. Said once the paint is over.
    QTimer::singleShot(0, this, [this, text = QString::fromUtf8(error.what())] {
      emit failed(Command::kPaint, text);
    });
    return nullptr;
  }
}

void Player::RefreshMovieSize() {
  if (HasMovie()) movie_.MovieSize = movie_.MovieStream->Size();
}

void Player::ReturnTo(std::int64_t current_pos, int bar_position) {
  // The stream is moved too, so the next read starts at the restored position.
  movie_.CurrentPos = current_pos;
  if (HasMovie()) movie_.MovieStream->Seek(current_pos);
  SetBarPosition(bar_position);
}

std::optional<std::int64_t> Player::StreamPosition() const {
  if (!HasMovie()) return std::nullopt;
  return movie_.MovieStream->Position();
}

void Player::Run() {
  frame_timer_->SetInterval(delay_);
  // Playing starts only if the movie file still exists, but the choice to run is recorded either
  // way.
  SetPlaying(MovieFileExists());
  SetRunChosen(true);
}

void Player::Pause() {
  SetRunChosen(false);
  SetPlaying(false);
}

void Player::SetDelay(int milliseconds) {
  delay_ = milliseconds;
  frame_timer_->SetInterval(milliseconds);
  // A delay that gives no rate leaves the text as it was.
  const auto text = FrameRateText(milliseconds, QLocale().decimalPoint().toStdString());
  if (!text || QString::fromStdString(*text) == rate_text_) return;
  rate_text_ = QString::fromStdString(*text);
  emit rateTextChanged(rate_text_);
}

Timer& Player::RepeatTimer(JogButton button) {
  return button == JogButton::kForward ? *forward_repeat_ : *back_repeat_;
}

void Player::PressJog(JogButton button, bool shift_held) {
  Timer& repeat = RepeatTimer(button);
  repeat.SetInterval(shift_held ? kFastJogRepeat : kJogRepeat);
  // The playing state at each press is restored at release; the frame timer stays off while a jog
  // repeats.
  was_playing_ = Playing();
  SetPlaying(false);
  repeat.SetEnabled(true);
}

void Player::ReleaseJog(JogButton button) {
  RepeatTimer(button).SetEnabled(false);
  SetPlaying(was_playing_);
}

bool Player::SuspendPlayback() {
  const bool playing = Playing();
  SetPlaying(false);
  return playing;
}

void Player::RestorePlayback(bool playing) {
  SetPlaying(playing);
}

void Player::SetPlaying(bool playing) {
  if (playing == Playing()) return;
  frame_timer_->SetEnabled(playing);
  emit playbackChanged();
}

void Player::SetRunChosen(bool chosen) {
  if (chosen == run_chosen_) return;
  run_chosen_ = chosen;
  emit playbackChanged();
}

}  // namespace velmora
