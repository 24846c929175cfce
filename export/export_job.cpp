#include "export/export_job.h"

#include <QCoreApplication>
#include <limits>

namespace velmora {

QString NoticeText(ExportJob::Notice notice) {
  switch (notice) {
    case ExportJob::Notice::kUnsuitable:
      return "Codec unsuitable!";
    case ExportJob::Notice::kWriteError:
      return "Error during Write to AVI File.";
    case ExportJob::Notice::kFormatError:
      break;
  }
  return "There is an error with the file format.";
}

ExportJob::ExportJob(Player& player, QObject* parent) : QObject(parent), player_(player) {}

bool ExportJob::Running() const {
  return state_ == State::kChoosing || state_ == State::kWriting || state_ == State::kStopping;
}

void ExportJob::SetState(State state) {
  if (state == state_) return;
  state_ = state;
  emit stateChanged(state);
}

void ExportJob::RequestStop(bool quietly) {
  if (!Running()) return;
  stop_requested_ = true;
  if (quietly) cancelled_ = true;
  SetState(State::kStopping);
}

bool ExportJob::BeforeTheEnd() const {
  if (bounds_.frame_limit && frames_passed_ >= *bounds_.frame_limit) return false;
  if (bounds_.measure == ExportBounds::Measure::kNextFrameStart) {
    return player_.HasMovie() && player_.CurrentPos() < bounds_.end();
  }
  const std::optional<std::int64_t> position = player_.StreamPosition();
  return position && *position < bounds_.end();
}

void ExportJob::Run(FrameSink& sink, ExportBounds bounds) {
  sink_ = &sink;
  bounds_ = std::move(bounds);
  frames_passed_ = 0;
  active_ = true;
  // A stop asked for outside an export is not this one's.
  stop_requested_ = false;
  cancelled_ = false;
  failed_ = false;
  write_error_said_ = false;
  damage_said_ = false;
  reached_end_ = false;
  in_stretch_ = false;
  placed_ = false;
  frames_written_ = 0;
  damaged_frames_ = 0;
  SetState(State::kChoosing);

  try {
    // A sink of the frames' own bytes is spared every decode.
    Player::DecodedFrame first =
        sink.NeedsPixels() ? player_.DecodeFrame() : Player::DecodedFrame{};
    const bool write_first = first.error.has_value() || bounds_.write_frame_on_screen;
    if (bounds_.write_frame_on_screen) ++frames_passed_;
    if (first.error) {
      NoteDamage(*first.error);
      first = FirstWholeFrame();
      if (first.pixels == nullptr) {
        // Nothing in the range to make a file of: the error said it all.
        failed_ = true;
        cancelled_ = true;
        active_ = false;
      }
    }
    if (!failed_) {
      const SinkStart start = sink.Start(OnScreen(first.pixels));
      if (start == SinkStart::kAbandoned) {
        active_ = false;
        cancelled_ = true;
      } else {
        emit described(sink.Description(), sink.FormatTaken());
      }
      if (start == SinkStart::kUnsuitable) {
        emit noticed(Notice::kUnsuitable);
        Release();
        active_ = false;
        StopWriting();
      }
    }
    if (cancelled_ && !failed_) {
      StopWriting();
      sink_ = nullptr;
      SetState(State::kIdle);
      emit ended(Ending::kAbandoned);
      return;
    }
    if (state_ == State::kChoosing) SetState(State::kWriting);
    if (write_first && active_ && !failed_) WriteFrame(OnScreen(first.pixels));
    // The bound is the stream's own position: the end of the window the
    // last forward step read. A movie with nothing whole after the last
    // frame ends the export there, as a shorter movie or one still being
    // written would otherwise be written from forever.
    while (active_ && !failed_ && !reached_end_ && BeforeTheEnd()) BuildFrame();
  } catch (const std::exception& error) {
    EndAfter(error);
  }
  StopWriting();
  sink_ = nullptr;
  // No completion where no file of this export stands at its name.
  const bool complete = !failed_ && placed_;
  SetState(complete ? State::kFinished : State::kFailed);
  emit ended(complete ? Ending::kComplete : Ending::kFailed);
}

Stepped ExportJob::Step() {
  const Stepped stepped = player_.StepForward();
  if (stepped != Stepped::kNothingNew) ++frames_passed_;
  // Decoded at once, so that a frame that cannot be is the export's to
  // report, never a paint's.
  if (stepped == Stepped::kShown && sink_->NeedsPixels()) (void)player_.DecodeFrame();
  // Creeping on a byte a step would write the same picture for every
  // byte of a stretch without frames, or of a frame larger than the window.
  // It creeps no further than the last step the bound lets be taken.
  if (stepped == Stepped::kCrept) {
    const bool by_frames = bounds_.measure == ExportBounds::Measure::kNextFrameStart;
    const std::int64_t end = bounds_.end();
    const std::int64_t past = by_frames ? player_.ScanWindow() : 0;
    // An export with no end but the file's is bounded by the largest offset.
    constexpr std::int64_t kLast = std::numeric_limits<std::int64_t>::max();
    player_.SkipCreep(end > kLast - past ? kLast : end + past);
  }
  return stepped;
}

Player::DecodedFrame ExportJob::FirstWholeFrame() {
  while (!stop_requested_ && BeforeTheEnd()) {
    const Stepped stepped = Step();
    QCoreApplication::processEvents();
    if (stepped == Stepped::kNothingNew) break;
    const Player::DecodedFrame frame = player_.DecodeFrame();
    if (stepped == Stepped::kShown && frame.pixels != nullptr) return frame;
  }
  return {};
}

void ExportJob::BuildFrame() {
  if (stop_requested_) {
    StopWriting();
    return;
  }
  Stepped stepped = Stepped::kShown;
  try {
    stepped = Step();
    QCoreApplication::processEvents();
  } catch (const std::exception& error) {
    EndAfter(error);
    return;
  }
  if (stepped == Stepped::kNothingNew) {
    reached_end_ = true;
    return;
  }
  // A stretch the step could only creep through is one damaged place: its
  // picture went in once, when the creeping began. So are "frames" in a row
  // that hold no image at all (FF D8 FF D9, or bytes that happen to start
  // and end like one): written for each, a few KB of them made gigabytes.
  const bool stretch_goes_on = in_stretch_ && stepped != Stepped::kShown;
  in_stretch_ = stepped == Stepped::kCrept || stepped == Stepped::kNotShown;
  if (stretch_goes_on) return;

  if (!sink_->NeedsPixels()) {
    // The frame as the movie holds it, damaged or not: the camera's data.
    if (stepped != Stepped::kShown) ++damaged_frames_;
    const std::span<const std::uint8_t> bytes = player_.SteppedBytes();
    if (!bytes.empty()) WriteFrame({bytes, nullptr});
    return;
  }
  const Player::DecodedFrame frame = player_.DecodeFrame();
  if (frame.error) NoteDamage(*frame.error);
  if (frame.error || stepped != Stepped::kShown) ++damaged_frames_;
  // A frame that cannot be decompressed leaves the previous picture to be
  // written again: the file keeps its timing. No picture, nothing written.
  if (frame.pixels == nullptr && !frame.error) return;
  WriteFrame({player_.SteppedBytes(), frame.pixels});
}

SinkFrame ExportJob::OnScreen(const DecodedBitmap* pixels) const {
  const JpegPicture* picture = player_.Picture();
  return {picture != nullptr ? picture->stored_bytes() : std::span<const std::uint8_t>{}, pixels};
}

void ExportJob::WriteFrame(const SinkFrame& frame) {
  switch (sink_->Write(frame)) {
    case SinkWrite::kWritten:
      emit frameWritten(++frames_written_);
      return;
    case SinkWrite::kRefused:
      stop_requested_ = true;
      SayWriteError();
      return;
    case SinkWrite::kBroken:
      Release();
      active_ = false;
      stop_requested_ = true;
      emit noticed(Notice::kFormatError);
      return;
  }
}

void ExportJob::NoteDamage(const QString& text) {
  if (damage_said_) return;
  damage_said_ = true;
  emit failed(Command::kExportFrame, text);
}

void ExportJob::SayWriteError() {
  if (write_error_said_) return;
  write_error_said_ = true;
  emit noticed(Notice::kWriteError);
}

// Whatever else goes wrong (no memory, say) ends the export the same way:
// its box, then the file finished with the frames written.
void ExportJob::EndAfter(const std::exception& error) {
  emit failed(Command::kExport, QString::fromUtf8(error.what()));
  failed_ = true;
  cancelled_ = true;
  StopWriting();
}

void ExportJob::Release() {
  switch (sink_->Finish()) {
    case SinkFinish::kPlaced:
      placed_ = true;
      break;
    case SinkFinish::kPlacedShort:
      placed_ = true;
      SayWriteError();
      break;
    case SinkFinish::kNothingToPlace:
      break;
    case SinkFinish::kFailed:
      failed_ = true;
      SayWriteError();
      break;
  }
}

void ExportJob::StopWriting() {
  if (active_) Release();
  active_ = false;
  if (!cancelled_ && placed_) emit completionSoundDue();
  stop_requested_ = false;
  emit stopped();
}

}  // namespace velmora
