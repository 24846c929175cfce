#include "export/export_job.h"

#include <QCoreApplication>
#include <limits>
#include <utility>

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
  if (quietly) outcome_.quiet = true;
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
  outcome_ = {};
  said_ = {};
  in_stretch_ = false;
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
        outcome_.failed = true;
        outcome_.quiet = true;
        sink_ = nullptr;
      }
    }
    if (!outcome_.failed) {
      const SinkStart start = sink.Start(OnScreen(first.pixels));
      if (start == SinkStart::kAbandoned) {
        sink_ = nullptr;
        outcome_.quiet = true;
      } else {
        emit described(sink.Description(), sink.FormatTaken());
      }
      if (start == SinkStart::kUnsuitable) {
        emit noticed(Notice::kUnsuitable);
        StopWriting();
      }
    }
    // Abandoned, or stopped quietly (the program closing) while it started.
    if (outcome_.quiet && !outcome_.failed) {
      StopWriting();
      SetState(State::kIdle);
      emit ended(Ending::kAbandoned);
      return;
    }
    if (state_ == State::kChoosing) SetState(State::kWriting);
    if (write_first && sink_ != nullptr) WriteFrame(OnScreen(first.pixels));
    // The bound is the stream's own position: the end of the window the
    // last forward step read. A movie with nothing whole after the last
    // frame ends the export there, as a shorter movie or one still being
    // written would otherwise be written from forever.
    while (sink_ != nullptr && BeforeTheEnd() && BuildFrame()) {
    }
  } catch (const std::exception& error) {
    EndAfter(error);
  }
  StopWriting();
  // No completion where no file of this export stands at its name.
  const bool complete = !outcome_.failed && outcome_.placed;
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
  while (!Stopping() && BeforeTheEnd()) {
    const Stepped stepped = Step();
    QCoreApplication::processEvents();
    if (stepped == Stepped::kNothingNew) break;
    const Player::DecodedFrame frame = player_.DecodeFrame();
    if (stepped == Stepped::kShown && frame.pixels != nullptr) return frame;
  }
  return {};
}

bool ExportJob::BuildFrame() {
  if (Stopping()) {
    StopWriting();
    return true;
  }
  Stepped stepped = Stepped::kShown;
  try {
    stepped = Step();
    QCoreApplication::processEvents();
  } catch (const std::exception& error) {
    EndAfter(error);
    return true;
  }
  if (stepped == Stepped::kNothingNew) return false;
  // A stretch the step could only creep through is one damaged place: its
  // picture went in once, when the creeping began. So are "frames" in a row
  // that hold no image at all (FF D8 FF D9, or bytes that happen to start
  // and end like one): written for each, a few KB of them made gigabytes.
  const bool stretch_goes_on = in_stretch_ && stepped != Stepped::kShown;
  in_stretch_ = stepped == Stepped::kCrept || stepped == Stepped::kNotShown;
  if (stretch_goes_on || sink_ == nullptr) return true;

  if (!sink_->NeedsPixels()) {
    // The frame as the movie holds it, damaged or not: the camera's data.
    if (stepped != Stepped::kShown) ++damaged_frames_;
    const std::span<const std::uint8_t> bytes = player_.SteppedBytes();
    if (!bytes.empty()) WriteFrame({bytes, nullptr});
    return true;
  }
  const Player::DecodedFrame frame = player_.DecodeFrame();
  if (frame.error) NoteDamage(*frame.error);
  if (frame.error || stepped != Stepped::kShown) ++damaged_frames_;
  // A frame that cannot be decompressed leaves the previous picture to be
  // written again: the file keeps its timing. No picture, nothing written.
  if (frame.pixels == nullptr && !frame.error) return true;
  WriteFrame({player_.SteppedBytes(), frame.pixels});
  return true;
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
      SetState(State::kStopping);
      SayWriteError();
      return;
    case SinkWrite::kBroken:
      Release();
      SetState(State::kStopping);
      emit noticed(Notice::kFormatError);
      return;
  }
}

void ExportJob::NoteDamage(const QString& text) {
  if (said_.damage) return;
  said_.damage = true;
  emit failed(Command::kExportFrame, text);
}

void ExportJob::SayWriteError() {
  if (said_.write_error) return;
  said_.write_error = true;
  emit noticed(Notice::kWriteError);
}

// Whatever else goes wrong (no memory, say) ends the export the same way:
// its box, then the file finished with the frames written.
void ExportJob::EndAfter(const std::exception& error) {
  emit failed(Command::kExport, QString::fromUtf8(error.what()));
  outcome_.failed = true;
  outcome_.quiet = true;
  StopWriting();
}

// Finishes the sink, which is then closed.
void ExportJob::Release() {
  FrameSink* const sink = std::exchange(sink_, nullptr);
  switch (sink->Finish()) {
    case SinkFinish::kPlaced:
      outcome_.placed = true;
      break;
    case SinkFinish::kPlacedShort:
      outcome_.placed = true;
      SayWriteError();
      break;
    case SinkFinish::kNothingToPlace:
      break;
    case SinkFinish::kFailed:
      outcome_.failed = true;
      SayWriteError();
      break;
  }
}

void ExportJob::StopWriting() {
  if (sink_ != nullptr) Release();
  if (!outcome_.quiet && outcome_.placed) emit completionSoundDue();
  emit stopped();
}

}  // namespace velmora
