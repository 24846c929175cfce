#include "export/threaded_sink.h"

#include <cstring>

namespace velmora {
namespace {

// Copies the pixels into `into`, whose storage is kept when large enough.
void CopyInto(const DecodedBitmap& from, DecodedBitmap& into) {
  const std::int64_t bytes = from.ByteCount();
  if (into.capacity < bytes) {
    into.pixels = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(bytes));
    into.capacity = bytes;
  }
  std::memcpy(into.pixels.get(), from.pixels.get(), static_cast<std::size_t>(bytes));
  into.width = from.width;
  into.height = from.height;
  into.bits_per_pixel = from.bits_per_pixel;
  into.stride = from.stride;
  into.palette = from.palette;
}

}  // namespace

ThreadedSink::ThreadedSink(FrameSink& inner) : inner_(inner) {}

ThreadedSink::~ThreadedSink() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
}

SinkStart ThreadedSink::Start(const SinkFrame& first) {
  const SinkStart start = inner_.Start(first);
  if (start == SinkStart::kWriting) worker_ = std::thread([this] { Work(); });
  return start;
}

// The buffer is handed back as soon as the frame is taken out of it, so the
// next frame is copied in while this one is written.
void ThreadedSink::Work() {
  DecodedBitmap frame;
  std::vector<std::uint8_t> bytes;
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return has_frame_ || stopping_; });
    if (!has_frame_) return;
    const bool again = again_;
    if (!again) std::swap(frame, waiting_);
    std::swap(bytes, waiting_bytes_);
    has_frame_ = false;
    busy_ = true;
    changed_.notify_all();
    lock.unlock();
    const SinkWrite written = inner_.Write({bytes, again ? nullptr : &frame});
    lock.lock();
    busy_ = false;
    if (result_ == SinkWrite::kWritten) result_ = written;
    changed_.notify_all();
  }
}

SinkWrite ThreadedSink::Write(const SinkFrame& given) {
  if (!worker_.joinable()) return inner_.Write(given);
  const DecodedBitmap* const frame = given.pixels;
  const bool again = frame == nullptr && inner_.NeedsPixels();
  std::unique_lock lock(mutex_);
  // A frame written again must follow the one before it, not overtake it.
  changed_.wait(lock, [this, again] { return !has_frame_ && (!again || !busy_); });
  if (result_ != SinkWrite::kWritten) {
    result_told_ = true;
    return result_;
  }
  if (frame != nullptr) CopyInto(*frame, waiting_);
  waiting_bytes_.assign(given.bytes.begin(), given.bytes.end());
  again_ = frame == nullptr;
  has_frame_ = true;
  changed_.notify_all();
  return SinkWrite::kWritten;
}

SinkFinish ThreadedSink::Finish() {
  if (worker_.joinable()) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return !has_frame_ && !busy_; });
      stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
  }
  const SinkFinish finished = inner_.Finish();
  // The last frame's refusal has had no later write to be told at: the
  // finish tells it, or the export would end as if every frame went in.
  if (result_ != SinkWrite::kWritten && !result_told_) {
    return result_ == SinkWrite::kRefused && finished == SinkFinish::kPlaced
               ? SinkFinish::kPlacedShort
               : SinkFinish::kFailed;
  }
  return finished;
}

}  // namespace velmora
