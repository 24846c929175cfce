#pragma once

#include <QByteArray>
#include <QObject>
#include <QSize>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "movie/decoded_bitmap.h"

namespace velmora {

// A live camera's frame decoded for the screen.
struct DecodedLiveFrame {
  QByteArray bytes;          // as the camera sent it
  std::int64_t offset = -1;  // where it stands in the file it was kept in; -1: not kept
  DecodedBitmap pixels;      // at the scale the view wanted
};

// Decodes a camera's frames on a thread of its own, the newest only: a frame
// handed in while another waits replaces it, so a decode that falls behind
// skips to the present instead of showing the past late. Each result is
// handed to `done` on the thread of `receiver`, the newest only too: a
// result that waits there is replaced by the next. A frame that cannot be
// decoded gives none.
class NewestFrameDecoder {
 public:
  using Done = std::function<void(std::shared_ptr<const DecodedLiveFrame>)>;

  NewestFrameDecoder(QObject& receiver, Done done);
  ~NewestFrameDecoder();
  NewestFrameDecoder(const NewestFrameDecoder&) = delete;
  NewestFrameDecoder& operator=(const NewestFrameDecoder&) = delete;

  // For a view of `view`: large frames are decoded at a fraction of their
  // size, as the file player does.
  void Submit(QByteArray frame, std::int64_t offset, QSize view);
  // Frames handed in that were replaced before they were decoded or handed
  // on.
  std::int64_t Passed() const;

 private:
  struct Job {
    QByteArray frame;
    std::int64_t offset;
    QSize view;
  };
  // The results on their way to the receiver's thread: shared with what is
  // queued there, which may run after the decoder has gone.
  struct Delivery {
    std::mutex mutex;
    std::shared_ptr<const DecodedLiveFrame> waiting;
    std::int64_t replaced = 0;
  };
  void Run();
  void Deliver(std::shared_ptr<const DecodedLiveFrame> decoded);

  QObject& receiver_;
  Done done_;
  std::shared_ptr<Delivery> delivery_ = std::make_shared<Delivery>();
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Job> pending_;
  std::int64_t passed_ = 0;
  bool stopping_ = false;
  std::thread thread_;  // last: it runs on everything above
};

}  // namespace velmora
