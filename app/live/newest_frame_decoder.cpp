/*
 * Runs one worker thread that waits for a pending job, decodes it at the view's scale and delivers
 * the result to the receiver's thread. Submit replaces any job still pending and counts the one
 * passed over. Deliver keeps at most one result waiting in the shared Delivery, and queues a call
 * only when none was already waiting, so the queued call takes whichever result is newest when it
 * runs. Passed adds the two counts together.
 */
#include "app/live/newest_frame_decoder.h"

#include "movie/jpeg_picture.h"
#include "movie/screen_scale.h"

namespace velmora {
namespace {

std::shared_ptr<DecodedLiveFrame> Decode(QByteArray bytes, std::int64_t offset, QSize view) {
  try {
    JpegPicture picture =
        JpegPicture::Load({reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                           static_cast<std::size_t>(bytes.size())});
    const JpegHeader& header = picture.header();
    auto decoded = std::make_shared<DecodedLiveFrame>();
    decoded->pixels =
        picture.TakeBitmap(ScreenScale(header.width, header.height, view.width(), view.height()));
    // A bitmap with no pixels counts as no result, just like a decode that throws.
    if (decoded->pixels.pixels == nullptr) return nullptr;
    decoded->bytes = std::move(bytes);
    decoded->offset = offset;
    return decoded;
  } catch (const std::exception&) {
    return nullptr;  // a damaged frame: the one before stays on screen
  }
}

}  // namespace

NewestFrameDecoder::NewestFrameDecoder(QObject& receiver, Done done)
    : receiver_(receiver), done_(std::move(done)), thread_([this] { Run(); }) {}

NewestFrameDecoder::~NewestFrameDecoder() {
  {
    const std::lock_guard lock(mutex_);
    // stopping_ is set under the lock so the worker's wait sees it; join then waits for any decode
    // in progress to finish.
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void NewestFrameDecoder::Submit(QByteArray frame, std::int64_t offset, QSize view) {
  {
    const std::lock_guard lock(mutex_);
    if (pending_) ++passed_;
    pending_ = Job{std::move(frame), offset, view};
  }
  wake_.notify_one();
}

std::int64_t NewestFrameDecoder::Passed() const {
  const std::lock_guard lock(mutex_);
  const std::lock_guard delivered(delivery_->mutex);
  return passed_ + delivery_->replaced;
}

void NewestFrameDecoder::Run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || pending_; });
      // stopping_ is checked first, so a frame still pending at shutdown is dropped.
      if (stopping_) return;
      job = std::move(*pending_);
      pending_.reset();
    }
    if (auto decoded = Decode(std::move(job.frame), job.offset, job.view)) {
      Deliver(std::move(decoded));
    }
  }
}

// One call waits in the receiver's queue at most: a slow paint meets the
// newest frame, never a backlog.
void NewestFrameDecoder::Deliver(std::shared_ptr<const DecodedLiveFrame> decoded) {
  {
    const std::lock_guard lock(delivery_->mutex);
    const bool queued = delivery_->waiting != nullptr;
    if (queued) ++delivery_->replaced;
    delivery_->waiting = std::move(decoded);
    if (queued) return;
  }
  // Dropped, with the receiver, if it is gone by then.
  QMetaObject::invokeMethod(
      &receiver_,
      [done = done_, delivery = delivery_] {
        std::shared_ptr<const DecodedLiveFrame> newest;
        {
          const std::lock_guard lock(delivery->mutex);
          newest = std::move(delivery->waiting);
        }
        if (newest) done(newest);
      },
      Qt::QueuedConnection);
}

}  // namespace velmora
