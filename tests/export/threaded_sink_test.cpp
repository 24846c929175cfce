/*
 * Tests ThreadedSink, which wraps a FrameSink and hands it each frame from Start, Write and
 * Finish, using SlowSink as the inner sink to record what arrives. The tests check four things:
 * frames arrive in order and complete before Finish returns; pixels and bytes are copied even
 * though the caller overwrites its buffer at once; a refusal from the inner sink is reported on a
 * later Write or at Finish; and a byte-only sink is reported as such.
 */
#include "export/threaded_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <span>
#include <thread>

namespace velmora {
namespace {

// Keeps the first pixel of each frame it writes, slowly, as a codec would.
class SlowSink : public FrameSink {
 public:
  // ThreadedSink's NeedsPixels is checked against this, so setting bytes_only must make the
  // wrapper report false too.
  bool NeedsPixels() const override { return !bytes_only; }
  SinkStart Start(const SinkFrame&) override { return SinkStart::kWriting; }
  QString Description() const override { return "slow"; }
  bool FormatTaken() const override { return true; }
  // The bytes are recorded before the refusal check, so refused frames still appear in bytes. A
  // frame with null pixels repeats last_, so an empty SinkFrame is written as a copy of the
  // previous frame's tag. Once written holds refuse_from entries, every later call is refused and
  // appends nothing.
  SinkWrite Write(const SinkFrame& given) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    bytes.emplace_back(given.bytes.begin(), given.bytes.end());
    const DecodedBitmap* frame = given.pixels;
    if (frame != nullptr) last_ = frame->pixels[0];
    if (refuse_from >= 0 && static_cast<int>(written.size()) >= refuse_from) {
      return SinkWrite::kRefused;
    }
    written.push_back(last_);
    return SinkWrite::kWritten;
  }
  // Records how many frames were written when Finish ran, so a test can tell whether the wrapper
  // finished before its queued writes had drained.
  SinkFinish Finish() override {
    finished_with = written.size();
    return SinkFinish::kPlaced;
  }
  SinkReport Report() const override { return {}; }

  bool bytes_only = false;
  std::vector<std::vector<std::uint8_t>> bytes;
  int refuse_from = -1;
  std::vector<std::uint8_t> written;
  std::size_t finished_with = 0;

 private:
  std::uint8_t last_ = 0;
};

// The frame is 4 pixels wide and 2 high with a 16-byte stride, so capacity is 16 * 2 = 32. The
// buffer starts zeroed, and only byte 0 carries the tag the tests compare.
DecodedBitmap Frame(std::uint8_t value) {
  DecodedBitmap frame;
  frame.width = 4;
  frame.height = 2;
  frame.stride = 16;
  frame.capacity = 32;
  frame.pixels = std::make_unique<std::uint8_t[]>(32);
  frame.pixels[0] = value;
  return frame;
}

// Twenty tagged writes plus four empty ones, after k = 5, 10, 15 and 20, give 24 expected entries.
TEST(ThreadedSink, WritesEveryFrameInOrderAndFinishesAfterTheLast) {
  SlowSink inner;
  std::vector<std::uint8_t> expected;
  {
    ThreadedSink sink(inner);
    DecodedBitmap frame = Frame(0);
    ASSERT_EQ(sink.Start({{}, &frame}), SinkStart::kWriting);
    for (std::uint8_t k = 1; k <= 20; ++k) {
      // The caller's frame is reused at once, as the player's pixels are.
      frame.pixels[0] = k;
      EXPECT_EQ(sink.Write({{}, &frame}), SinkWrite::kWritten);
      expected.push_back(k);
      if (k % 5 == 0) {
        // An empty SinkFrame has no pixels, so the inner sink repeats the last tag, k.
        EXPECT_EQ(sink.Write({}), SinkWrite::kWritten);
        expected.push_back(k);
      }
    }
    EXPECT_EQ(sink.Finish(), SinkFinish::kPlaced);
    // Finish must wait for every queued write: with 24 writes, finished_with must be 24, not
    // fewer.
    EXPECT_EQ(inner.finished_with, expected.size()) << "every frame before the finish";
  }
  // This is checked after the sink's scope has closed, so destroying the wrapper must not drop or
  // reorder anything.
  EXPECT_EQ(inner.written, expected);
}

TEST(ThreadedSink, ARefusalIsToldAtALaterWriteAndNothingMoreIsWritten) {
  SlowSink inner;
  // Frames 1 to 3 are written and frame 4 is the first refused. The wrapper may report the refusal
  // a few writes later, which the loop bound of 20 and the limit of 6 allow for.
  inner.refuse_from = 3;
  ThreadedSink sink(inner);
  DecodedBitmap frame = Frame(0);
  ASSERT_EQ(sink.Start({{}, &frame}), SinkStart::kWriting);
  SinkWrite result = SinkWrite::kWritten;
  int writes = 0;
  while (result == SinkWrite::kWritten && writes < 20) {
    frame.pixels[0] = static_cast<std::uint8_t>(++writes);
    result = sink.Write({{}, &frame});
  }
  EXPECT_EQ(result, SinkWrite::kRefused);
  EXPECT_LE(writes, 3 + 3) << "told within a frame or two";
  EXPECT_EQ(sink.Finish(), SinkFinish::kPlaced);
  // Frames taken after the refusal are not written, so exactly 3 remain.
  EXPECT_EQ(inner.written.size(), 3u);
}

TEST(ThreadedSink, ARefusalOfTheLastFrameIsToldAtTheFinish) {
  SlowSink inner;
  // The very first frame is refused, but the wrapper accepts it before the inner sink sees it.
  // Finish is the only place left to report the refusal.
  inner.refuse_from = 0;
  ThreadedSink sink(inner);
  DecodedBitmap frame = Frame(0);
  ASSERT_EQ(sink.Start({{}, &frame}), SinkStart::kWriting);
  EXPECT_EQ(sink.Write({{}, &frame}), SinkWrite::kWritten) << "taken, to be written behind";
  EXPECT_EQ(sink.Finish(), SinkFinish::kPlacedShort) << "placed without it: a write error";
  EXPECT_TRUE(inner.written.empty());
}

// A sink of the frames' own bytes gets them whole, though the caller's
// buffer is read over as soon as the write returns, as the movie's window is.
TEST(ThreadedSink, ASinkOfBytesGetsEachFramesBytesAsTheyWere) {
  SlowSink inner;
  inner.bytes_only = true;
  std::vector<std::vector<std::uint8_t>> expected;
  {
    ThreadedSink sink(inner);
    EXPECT_FALSE(sink.NeedsPixels());
    std::vector<std::uint8_t> window(64);
    ASSERT_EQ(sink.Start({window, nullptr}), SinkStart::kWriting);
    for (std::uint8_t k = 1; k <= 20; ++k) {
      std::fill(window.begin(), window.end(), k);
      // Each frame is k bytes long, 1 to 20, so a copy made with the wrong length would show up in
      // the comparison.
      const std::span<const std::uint8_t> frame(window.data(), k);
      EXPECT_EQ(sink.Write({frame, nullptr}), SinkWrite::kWritten);
      expected.emplace_back(frame.begin(), frame.end());
      // Zeroing the window after each Write would corrupt the recorded bytes if the wrapper kept
      // only the caller's span and did not copy it.
      std::fill(window.begin(), window.end(), 0);  // the next read
    }
    EXPECT_EQ(sink.Finish(), SinkFinish::kPlaced);
  }
  EXPECT_EQ(inner.bytes, expected);
}

}  // namespace
}  // namespace velmora
