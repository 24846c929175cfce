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
// handed to `done` on the thread of `receiver`; a frame that cannot be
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
  // Frames handed in that were replaced before their decode began.
  std::int64_t Passed() const;

 private:
  struct Job {
    QByteArray frame;
    std::int64_t offset;
    QSize view;
  };
  void Run();

  QObject& receiver_;
  Done done_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Job> pending_;
  std::int64_t passed_ = 0;
  bool stopping_ = false;
  std::thread thread_;  // last: it runs on everything above
};

}  // namespace velmora
