// The export job without a window: a player, a range and a sink that keeps
// what it is given.
#include "export/export_job.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <limits>

#include "fake_clock.h"
#include "jpeg_fixtures.h"
#include "temp_dir.h"

namespace velmora {
namespace {

using testing::ByteVector;

// Keeps the first pixel of each frame written, and answers as told.
class KeepingSink : public FrameSink {
 public:
  // False in bytes-only mode, which tells the job to hand over each frame's stored bytes without
  // decoding it; the last test depends on this.
  bool NeedsPixels() const override { return !bytes_only; }
  // Counts as started when a decoded first frame arrives, or in bytes-only mode, where no pixels
  // ever come. It keeps that frame's first pixel in `last`, so a later frame without pixels
  // repeats it. It answers with whatever `start` holds.
  SinkStart Start(const SinkFrame& given) override {
    const DecodedBitmap* first = given.pixels;
    started = first != nullptr || bytes_only;
    if (first != nullptr) last = first->pixels[0];
    return start;
  }
  QString Description() const override { return "kept"; }
  bool FormatTaken() const override { return true; }
  // The bytes of every frame are kept, even a refused one. `last` changes only when the frame
  // carries pixels, so a frame without them repeats the previous pixel in `written`. Once
  // `written` holds `refuse_after` entries, each further call is refused and adds nothing: with 2,
  // exactly two entries remain.
  SinkWrite Write(const SinkFrame& given) override {
    bytes.emplace_back(given.bytes.begin(), given.bytes.end());
    const DecodedBitmap* frame = given.pixels;
    if (frame != nullptr) last = frame->pixels[0];
    if (refuse_after >= 0 && static_cast<int>(written.size()) >= refuse_after) {
      return SinkWrite::kRefused;
    }
    written.push_back(last);
    return SinkWrite::kWritten;
  }
  // The count lets tests check that a file is ended at most once. A sink abandoned at its start
  // reports that there is nothing to place.
  SinkFinish Finish() override {
    ++finishes;
    return start == SinkStart::kAbandoned ? SinkFinish::kNothingToPlace : SinkFinish::kPlaced;
  }
  SinkReport Report() const override { return {}; }

  bool bytes_only = false;
  std::vector<ByteVector> bytes;

  // The answer Start gives. Tests set kAbandoned or kUnsuitable here to drive the job's other
  // endings.
  SinkStart start = SinkStart::kWriting;
  // Negative means never refuse.
  int refuse_after = -1;
  bool started = false;
  // First pixel of the most recent frame that carried pixels; 0 until one does.
  std::uint8_t last = 0;
  // One entry per accepted write; refused writes add none.
  std::vector<std::uint8_t> written;
  int finishes = 0;
};

class ExportJobTest : public ::testing::Test {
 protected:
  // Writes `count` frames of different colours into one file and opens it. The end is one byte
  // past the movie's size, so the whole movie lies inside the range.
  void Open(int count) {
    std::vector<ByteVector> frames;
    for (int i = 0; i < count; ++i) frames.push_back(testing::ColourFrame(32, 24, i));
    const std::string path = dir_.File("movie.mjpg");
    testing::WriteFile(path, testing::Join(frames));
    player_.Open(QString::fromStdString(path));
    end_ = player_.MovieSize() + 1;  // the whole movie
  }
  // The first argument of each stateChanged emission, in the order they were emitted.
  std::vector<ExportJob::State> States(QSignalSpy& spy) {
    std::vector<ExportJob::State> states;
    for (const auto& call : spy) states.push_back(call[0].value<ExportJob::State>());
    return states;
  }

  testing::TempDir dir_;
  testing::FakeClock clock_;
  Player player_{100};
  std::int64_t end_ = 0;
  // The lambda reads `end_` when the job calls it, so it follows whatever the latest Open set.
  ExportBounds Bounds() {
    ExportBounds bounds;
    bounds.end = [this] { return end_; };
    return bounds;
  }
  // The frame on screen and every frame after it, as the command line's
  // export counts them.
  static ExportBounds FromTheFrameOnScreen() {
    ExportBounds bounds;
    bounds.write_frame_on_screen = true;
    bounds.measure = ExportBounds::Measure::kNextFrameStart;
    // With the end at the largest offset, only the movie's own end stops the job.
    bounds.end = [] { return std::numeric_limits<std::int64_t>::max(); };
    return bounds;
  }
  // Declared after `player_`, so the player is built before the job that holds it and destroyed
  // after it.
  ExportJob job_{player_};
  KeepingSink sink_;
};

// With five frames and the first one on screen, Bounds leaves out the shown frame, so frames 1 to
// 4 are written. The job passes through choosing, writing and finished once each, ends complete,
// and asks for the sound once.
TEST_F(ExportJobTest, WritesEveryFrameAfterTheOneOnScreenAndEndsComplete) {
  Open(5);
  QSignalSpy states(&job_, &ExportJob::stateChanged);
  QSignalSpy ended(&job_, &ExportJob::ended);
  QSignalSpy sounds(&job_, &ExportJob::completionSoundDue);
  job_.Run(sink_, Bounds());
  EXPECT_TRUE(sink_.started);
  EXPECT_EQ(sink_.written.size(), 4u) << "frames 1 to 4; nothing whole after the last";
  EXPECT_EQ(job_.FramesWritten(), 4);
  EXPECT_EQ(sink_.finishes, 1);
  EXPECT_EQ(States(states),
            (std::vector<ExportJob::State>{ExportJob::State::kChoosing, ExportJob::State::kWriting,
                                           ExportJob::State::kFinished}));
  ASSERT_EQ(ended.count(), 1);
  EXPECT_EQ(ended[0][0].value<ExportJob::Ending>(), ExportJob::Ending::kComplete);
  EXPECT_EQ(sounds.count(), 1);
  EXPECT_FALSE(job_.Running());
}

TEST_F(ExportJobTest, EachEndingIsSaidOnceWithItsNotice) {
  struct Case {
    const char* what;
    SinkStart start;
    int refuse_after;
    ExportJob::Ending ending;
    std::vector<ExportJob::Notice> notices;
  };
  // Unsuitable and refused starts still end kComplete, each with its own notice. An abandoned
  // start ends with no notice.
  const std::vector<Case> cases = {
      {"abandoned at the start", SinkStart::kAbandoned, -1, ExportJob::Ending::kAbandoned, {}},
      {"unsuitable",
       SinkStart::kUnsuitable,
       -1,
       ExportJob::Ending::kComplete,
       {ExportJob::Notice::kUnsuitable}},
      {"refused after two frames",
       SinkStart::kWriting,
       2,
       ExportJob::Ending::kComplete,
       {ExportJob::Notice::kWriteError}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same `player_` and `job_` are reopened for each case, so the spies are made afterwards
    // and see only this run.
    Open(6);
    KeepingSink sink;
    sink.start = c.start;
    sink.refuse_after = c.refuse_after;
    QSignalSpy notices(&job_, &ExportJob::noticed);
    QSignalSpy ended(&job_, &ExportJob::ended);
    job_.Run(sink, Bounds());
    std::vector<ExportJob::Notice> said;
    for (const auto& call : notices) said.push_back(call[0].value<ExportJob::Notice>());
    EXPECT_EQ(said, c.notices);
    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(ended[0][0].value<ExportJob::Ending>(), c.ending);
    // Six frames minus the one on screen gives 5 for a sink that writes everything. A start that
    // is not kWriting gives none, and a refusing sink gives exactly `refuse_after`.
    EXPECT_EQ(sink.written.size(), c.refuse_after < 0 ? (c.start == SinkStart::kWriting ? 5u : 0u)
                                                      : static_cast<std::size_t>(c.refuse_after));
    EXPECT_LE(sink.finishes, 1) << "a file is ended once";
  }
}

// The stop is asked for when the second frame is written, so no third frame follows. A plain stop
// asks for the sound twice, once for the stop and once for the end; a quiet stop asks for it
// never.
TEST_F(ExportJobTest, AStopBeforeTheNextFrameAndAQuietOneWithoutTheSound) {
  for (const bool quietly : {false, true}) {
    SCOPED_TRACE(quietly);
    Open(8);
    KeepingSink sink;
    QSignalSpy sounds(&job_, &ExportJob::completionSoundDue);
    QObject::connect(&job_, &ExportJob::frameWritten, &job_, [&](int frames) {
      if (frames == 2) job_.RequestStop(quietly);
    });
    job_.Run(sink, Bounds());
    // The slot captures `quietly` and `sink` by reference. Without this disconnect it would
    // outlive them and run again in the next pass.
    QObject::disconnect(&job_, &ExportJob::frameWritten, nullptr, nullptr);
    EXPECT_EQ(sink.written.size(), 2u);
    EXPECT_EQ(sounds.count(), quietly ? 0 : 2) << "the stop, then the end, each close it";
    EXPECT_EQ(job_.state(), ExportJob::State::kFinished);
  }
}

// Frames that hold no image at all are one damaged place, written once: a
// few KB of FF D8 FF D9 written as a picture each made gigabytes. A real
// JPEG that fails to decode keeps the timing, written again each time.
TEST_F(ExportJobTest, FramesWithNoImageInARowAreOneDamagedPlace) {
  ByteVector empty_frames;
  // 2000 repeats of the four bytes named above, forming one run between frames 1 and 2.
  for (int i = 0; i < 2000; ++i) empty_frames.insert(empty_frames.end(), {0xFF, 0xD8, 0xFF, 0xD9});
  const ByteVector failing = testing::FailingProgressiveFrame(32, 24);
  std::vector<ByteVector> frames;
  for (int i = 0; i < 4; ++i) frames.push_back(testing::ColourFrame(32, 24, i));
  const std::string path = dir_.File("movie.mjpg");
  testing::WriteFile(path, testing::Join({frames[0], frames[1], empty_frames, frames[2], failing,
                                          failing, frames[3]}));
  player_.Open(QString::fromStdString(path));
  const ExportBounds bounds = FromTheFrameOnScreen();
  KeepingSink sink;
  job_.Run(sink, bounds);
  std::vector<std::uint8_t> firsts;
  // Each reference pixel comes from running the same bounds on a one-frame movie. The expected
  // values therefore use the job's own decode rather than an assumed colour.
  for (const ByteVector& frame : frames) {
    KeepingSink one;
    Player alone(100);
    testing::WriteFile(dir_.File("one.mjpg"), frame);
    alone.Open(QString::fromStdString(dir_.File("one.mjpg")));
    ExportJob job(alone);
    job.Run(one, bounds);
    firsts.push_back(one.written.at(0));
  }
  // The empty run repeats frame 1 once; each of the two failing frames repeats frame 2. That makes
  // three damaged places in all: the run counts as one, and each failing frame counts separately.
  EXPECT_EQ(sink.written, (std::vector<std::uint8_t>{firsts[0], firsts[1], firsts[1], firsts[2],
                                                     firsts[2], firsts[2], firsts[3]}));
  EXPECT_EQ(job_.DamagedFrames(), 3);
}

// A sink of the frames' own bytes gets each frame as the movie stores it,
// end marker included, damaged or not, and no frame is decoded for it.
TEST_F(ExportJobTest, ASinkOfBytesGetsTheFramesAsStoredAndNothingIsDecoded) {
  const ByteVector failing = testing::FailingProgressiveFrame(32, 24);
  // Start and end markers with no header between them. This is caught without decoding, whereas
  // the progressive frame fails only when decoded, hence a count of 1.
  const ByteVector headless{0xFF, 0xD8, 0x00, 0x11, 0xFF, 0xD9};
  const std::vector<ByteVector> frames = {testing::ColourFrame(32, 24, 0), failing, headless,
                                          testing::ColourFrame(32, 24, 1)};
  const std::string path = dir_.File("movie.mjpg");
  testing::WriteFile(path, testing::Join(frames));
  player_.Open(QString::fromStdString(path));
  const ExportBounds bounds = FromTheFrameOnScreen();
  KeepingSink sink;
  sink.bytes_only = true;
  // In bytes-only mode a damaged frame is counted but never reported as a failure.
  QSignalSpy damage(&job_, &ExportJob::failed);
  job_.Run(sink, bounds);
  EXPECT_EQ(sink.bytes, frames);
  EXPECT_EQ(job_.DamagedFrames(), 1) << "the frame with no header; a decode would find the other";
  EXPECT_EQ(damage.count(), 0);
  // The frame on screen stays undecoded, showing that the job read only bytes.
  ASSERT_NE(player_.Picture(), nullptr);
  EXPECT_FALSE(player_.Picture()->IsDecoded());
}

}  // namespace
}  // namespace velmora
