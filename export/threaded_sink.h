#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "export/frame_sink.h"

namespace velmora {

// Writes the frames of another sink on a thread of its own, so that the
// next frame is decoded while this one is converted and encoded. For an
// export without a window only: a write's refusal is told at the next
// write, or at the finish, instead of at once. One frame waits at most,
// in a buffer reused for every frame, so memory stays flat.
class ThreadedSink : public FrameSink {
 public:
  explicit ThreadedSink(FrameSink& inner);
  ~ThreadedSink() override;
  ThreadedSink(const ThreadedSink&) = delete;
  ThreadedSink& operator=(const ThreadedSink&) = delete;

  bool NeedsPixels() const override { return inner_.NeedsPixels(); }
  SinkStart Start(const SinkFrame& first) override;
  QString Description() const override { return inner_.Description(); }
  bool FormatTaken() const override { return inner_.FormatTaken(); }
  SinkWrite Write(const SinkFrame& frame) override;
  SinkFinish Finish() override;
  // Once finished.
  SinkReport Report() const override { return inner_.Report(); }

 private:
  void Work();

  FrameSink& inner_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // The frame handed over, a copy: the caller's bytes and pixels are its
  // own again, and the movie's window under them read over, at once.
  DecodedBitmap waiting_;
  std::vector<std::uint8_t> waiting_bytes_;
  bool has_frame_ = false;
  bool busy_ = false;   // the worker is writing a frame
  bool again_ = false;  // no pixels: for a sink of pixels, the frame before again
  bool stopping_ = false;
  SinkWrite result_ = SinkWrite::kWritten;  // the first write that was not
  bool result_told_ = false;                // returned by a Write
  std::thread worker_;
};

}  // namespace velmora
