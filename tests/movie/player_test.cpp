/*
 * Tests the movie Player against motion-JPEG files whose frames are written into a temporary
 * directory, with a fake clock so that playback and jog-repeat timers fire only when a test
 * advances it. PlayerTest writes and opens a movie, then names the frame on screen by matching the
 * picture's bytes against the frames it wrote. PlaybackTest opens forty frames of one length, so
 * that the read position counts frames. The tests cover opening, stepping both ways, Home, End,
 * seeking on the bar, a file that grows while it plays, delays and their rate text, jog buttons
 * with Shift, suspension, timed failures, and scaled decoding for the screen.
 */
#include "movie/player/player.h"

// clang-format off
#include <cstdio>
#include <jerror.h>
// clang-format on

#include <gtest/gtest.h>

#include <QLocale>
#include <QSignalSpy>

#include "fake_clock.h"
#include "jpeg_fixtures.h"
#include "platform/keyboard.h"
#include "temp_dir.h"

namespace velmora {
namespace {

using testing::ByteVector;

// Converts the std::string paths of the test helpers into the QString that Player::Open takes.
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// Each test gets its own directory, clock and player. The declaration order makes clock_ before
// player_ and destroys it after the player.
class PlayerTest : public ::testing::Test {
 protected:
  // Opens a movie of `frames`.
  void Open(const std::vector<ByteVector>& frames) {
    // Kept so that Shown can match the picture against these bytes; a test may replace it to name
    // frames appended later.
    frames_ = frames;
    const std::string path = dir_.File("movie.mjpg");
    // Writes the frames into one file named movie.mjpg. As the tests show, the position after
    // opening is the first frame's size, and a seek past frame 1 lands at the sum of both sizes.
    testing::WriteFile(path, testing::Join(frames));
    player_.Open(Q(path));
  }
  // Frame i is a 32 x 24 colour frame that differs by i. With a nonzero length every frame is
  // padded to that size, which PlaybackTest needs so that positions divide into frames.
  static std::vector<ByteVector> SmallFrames(int count, std::size_t length = 0) {
    std::vector<ByteVector> frames;
    for (int i = 0; i < count; ++i) {
      ByteVector frame = testing::ColourFrame(32, 24, i);
      frames.push_back(length == 0 ? frame : testing::PaddedToSize(frame, length));
    }
    return frames;
  }

  // Which frame is on screen, by its bytes; -1 for none of them.
  int Shown() {
    // With no picture, no frame is on screen.
    const JpegPicture* picture = player_.Picture();
    if (picture == nullptr) return -1;
    const ByteVector bytes(picture->bytes().begin(), picture->bytes().end());
    for (std::size_t k = 0; k < frames_.size(); ++k) {
      const ByteVector& f = frames_[k];
      // A picture counts as frame k whether it holds all of the frame's bytes or all but the last
      // one.
      if (bytes == ByteVector(f.begin(), f.end() - 1) || bytes == f) return static_cast<int>(k);
    }
    return -1;
  }
  std::int64_t CurrentPos() const { return player_.CurrentPos(); }
  std::int64_t MovieSize() const { return player_.MovieSize(); }

  testing::TempDir dir_;
  testing::FakeClock clock_;
  // Built with 100, the playback delay in milliseconds: the run tests below step once per 100 ms,
  // and the rate test turns 120 into 8.3 fps.
  Player player_{100};
  std::vector<ByteVector> frames_;
};

TEST_F(PlayerTest, OpensAtTheFirstFrame) {
  QSignalSpy movie_changed(&player_, &Player::movieChanged);
  Open(SmallFrames(3));
  EXPECT_EQ(Shown(), 0);
  EXPECT_TRUE(player_.HasMovie());
  EXPECT_TRUE(player_.TransportEnabled());
  EXPECT_EQ(player_.FileName(), Q(dir_.File("movie.mjpg")));
  // After the open the position is just past frame 0, the frame on screen.
  EXPECT_EQ(CurrentPos(), static_cast<std::int64_t>(frames_[0].size()));
  EXPECT_EQ(player_.BarPosition(), 0) << "the open leaves the bar at 0";
  EXPECT_EQ(movie_changed.count(), 1);
}

TEST_F(PlayerTest, ForwardStepsToTheEndAndBeyond) {
  Open(SmallFrames(4));
  for (int k = 1; k <= 3; ++k) {
    player_.StepForward();
    EXPECT_EQ(Shown(), k);
  }
  // Three steps through four frames reach the last frame, which ends at the end of the file, so
  // the bar stands at 100.
  EXPECT_EQ(CurrentPos(), MovieSize());
  EXPECT_EQ(player_.BarPosition(), 100);
  for (int i = 1; i <= 3; ++i) {
    player_.StepForward();
    EXPECT_EQ(Shown(), 3);
    EXPECT_EQ(CurrentPos(), MovieSize()) << "waits at the end for the file to grow";
    EXPECT_EQ(player_.BarPosition(), 100);
  }
}

TEST_F(PlayerTest, AFrameLongerThanTheWindowIsNeverShown) {
  // A frame of 150010 bytes between two small ones.
  const ByteVector big = testing::PaddedToSize(testing::ColourFrame(32, 24, 7), 150010);
  Open({testing::ColourFrame(32, 24, 0), big, testing::ColourFrame(32, 24, 2)});
  int steps = 0;
  // The bound of 50 ends the loop if the player never gets past the large frame; the count check
  // then fails.
  while (Shown() == 0 && steps < 50) {
    player_.StepForward();
    ++steps;
  }
  EXPECT_EQ(steps, 12);  // 10 one-byte steps, the headless tail, then frame 2
  EXPECT_EQ(Shown(), 2);
}

TEST_F(PlayerTest, BackStepsShowThePreviousFrame) {
  Open(SmallFrames(6, 2000));  // equal lengths, as the back rule assumes
  for (int i = 0; i < 4; ++i) player_.StepForward();
  ASSERT_EQ(Shown(), 4);
  // The first back step shows frame 3, the second leaves frame 3 on screen, and only the third
  // reaches frame 2.
  player_.StepBack();
  EXPECT_EQ(Shown(), 3);
  player_.StepBack();
  EXPECT_EQ(Shown(), 3);
  player_.StepBack();
  EXPECT_EQ(Shown(), 2);
  // The bar reflects the position as a percentage of the file's size.
  EXPECT_EQ(player_.BarPosition(), ProgressPercent(CurrentPos(), MovieSize()));
}

TEST_F(PlayerTest, HomePausesOnlyWhenItsFrameShows) {
  Open(SmallFrames(4));
  player_.StepForward();
  player_.Run();
  ASSERT_TRUE(player_.Playing());
  // Home from a running player shows frame 0 and clears both Playing and the Run choice.
  player_.Home();
  EXPECT_EQ(Shown(), 0);
  EXPECT_EQ(CurrentPos(), static_cast<std::int64_t>(frames_[0].size()));
  EXPECT_FALSE(player_.Playing());
  EXPECT_FALSE(player_.RunChosen());

  // A movie whose first bytes are no frame: Home fails, and playback runs on.
  const std::string junk = dir_.File("junk.mjpg");
  // Three bytes that are no frame, ahead of a real frame.
  testing::WriteFile(junk, testing::Join({ByteVector{'x', 0xFF, 0xD9}, frames_[1]}));
  // The open throws, yet Run then plays and Home throws instead of doing nothing, so the player
  // still works on this file.
  EXPECT_THROW(player_.Open(Q(junk)), JpegError);
  player_.Run();
  EXPECT_THROW(player_.Home(), JpegError);
  EXPECT_TRUE(player_.Playing());
  EXPECT_TRUE(player_.RunChosen());
}

TEST_F(PlayerTest, EndShowsTheTailAndAlwaysPauses) {
  const std::vector<ByteVector> frames = SmallFrames(3);
  // Frame 2 without its last 40 bytes, so Shown could not name it; the test compares the picture's
  // bytes directly.
  const ByteVector cut(frames[2].begin(), frames[2].end() - 40);
  Open({frames[0], frames[1], cut});
  player_.Run();
  player_.End();
  const auto bytes = player_.Picture()->bytes();
  EXPECT_EQ(ByteVector(bytes.begin(), bytes.end()), cut);
  EXPECT_EQ(CurrentPos(), MovieSize());
  EXPECT_EQ(player_.BarPosition(), 100);
  EXPECT_FALSE(player_.Playing());
  EXPECT_FALSE(player_.RunChosen());
}

TEST_F(PlayerTest, SeekingPausesSkipsToABoundaryAndStepsFromThere) {
  Open(SmallFrames(5));
  player_.Run();
  // A bar of 465 pixels; offset 0 is its left end.
  player_.SeekTo(0, 465);
  EXPECT_EQ(Shown(), 1) << "offset 0 skips the first frame";
  EXPECT_EQ(CurrentPos(), static_cast<std::int64_t>(frames_[0].size() + frames_[1].size()));
  EXPECT_EQ(player_.BarPosition(), ProgressPercent(CurrentPos(), MovieSize()));
  EXPECT_FALSE(player_.Playing());
  EXPECT_FALSE(player_.RunChosen());

  // At the right end the position goes one byte past the file and the picture stays as it was.
  player_.SeekTo(465, 465);
  EXPECT_EQ(Shown(), 1) << "the right end finds nothing to show";
  EXPECT_EQ(CurrentPos(), MovieSize() + 1);
  EXPECT_EQ(player_.BarPosition(), 100);

  // Beyond either end of the bar (the bar keeps the mouse while dragging).
  player_.SeekTo(-50, 465);
  EXPECT_EQ(Shown(), 1) << "sought to offset 0";
  player_.SeekTo(465 + 80, 465);
  EXPECT_EQ(player_.BarPosition(), 100);
  EXPECT_EQ(CurrentPos(), MovieSize() + 1);
}

TEST_F(PlayerTest, AMovieStillBeingWrittenShowsEveryFrameAsItArrives) {
  const std::vector<ByteVector> frames = SmallFrames(8);
  Open({frames[0], frames[1]});
  player_.Run();
  // With only two frames, 500 ms of playback reaches the end and the timer keeps waiting there.
  clock_.Advance(500);  // past the end, waiting
  const std::string path = dir_.File("movie.mjpg");
  std::vector<int> seen;
  // Connected after the wait, so only pictures of the appended frames are recorded.
  QObject::connect(&player_, &Player::pictureChanged, [&] { seen.push_back(Shown()); });
  // All eight frames, so that Shown can name the appended ones.
  frames_ = frames;
  for (int k = 2; k < 8; ++k) {
    // The camera writes each frame in two parts, a tick apart.
    const ByteVector& frame = frames[static_cast<std::size_t>(k)];
    // Each half is appended and the file closed, so a 100 ms tick falls while only half of the
    // frame is on disk; the expectation requires that no half frame is shown and each whole frame
    // is shown once.
    std::FILE* out = std::fopen(path.c_str(), "ab");
    std::fwrite(frame.data(), 1, frame.size() / 2, out);
    std::fclose(out);
    clock_.Advance(100);
    out = std::fopen(path.c_str(), "ab");
    std::fwrite(frame.data() + frame.size() / 2, 1, frame.size() - frame.size() / 2, out);
    std::fclose(out);
    clock_.Advance(100);
  }
  EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 5, 6, 7})) << "every appended frame, once";
}

TEST_F(PlayerTest, WithoutAMovieNothingHappens) {
  // With no movie open, none of these commands shows a picture or moves the bar.
  player_.StepForward();
  player_.StepBack();
  player_.Home();
  player_.End();
  player_.SeekTo(100, 465);
  player_.Run();
  EXPECT_EQ(player_.Picture(), nullptr);
  EXPECT_EQ(player_.BarPosition(), 0);
  EXPECT_FALSE(player_.Playing());
  EXPECT_TRUE(player_.RunChosen()) << "Run is down, though nothing plays";

  // A failed open leaves no stream: the commands and the timer do nothing.
  Open(SmallFrames(2));
  // Removing the file makes the next open of the same path throw.
  std::filesystem::remove(dir_.File("movie.mjpg"));
  EXPECT_THROW(player_.Open(Q(dir_.File("movie.mjpg"))), std::runtime_error);
  EXPECT_FALSE(player_.HasMovie());
  EXPECT_FALSE(player_.TransportEnabled());
  // After the failed open the step moves nothing, and the earlier movie's frame 0 stays on screen.
  player_.StepForward();
  EXPECT_EQ(Shown(), 0);
}

// Playback and the jog buttons, counted by CurrentPos: each forward step of
// this movie moves it by exactly one frame.
class PlaybackTest : public PlayerTest {
 protected:
  // Forty frames of 2000 bytes each.
  void SetUp() override { Open(SmallFrames(40, kFrameLength)); }
  // The position after frame k is (k + 1) * 2000; for example, 6000 after two steps gives frame 2.
  std::int64_t Frame() const { return CurrentPos() / kFrameLength - 1; }

  // A left click on a jog button: press, release, then the click's step.
  void ClickJog(JogButton button) {
    player_.PressJog(button, false);
    player_.ReleaseJog(button);
    player_.StepForward();
  }

  static constexpr std::int64_t kFrameLength = 2000;
};

TEST_F(PlaybackTest, RunStepsOncePerDelayAndPauseStops) {
  player_.Run();
  EXPECT_TRUE(player_.RunChosen());
  // 99 ms is one short of the delay; the step comes at 100, and 300 ms more bring three steps, to
  // frame 4.
  clock_.Advance(99);
  EXPECT_EQ(Frame(), 0);
  clock_.Advance(1);
  EXPECT_EQ(Frame(), 1);
  clock_.Advance(300);
  EXPECT_EQ(Frame(), 4);

  player_.Run();  // already running: nothing restarts
  clock_.Advance(100);
  EXPECT_EQ(Frame(), 5);

  player_.Pause();
  EXPECT_FALSE(player_.RunChosen());
  EXPECT_FALSE(player_.Playing());
  clock_.Advance(1000);
  EXPECT_EQ(Frame(), 5);
}

TEST_F(PlaybackTest, ANewDelayDuringPlaybackRestartsTheWait) {
  player_.Run();
  clock_.Advance(60);
  // A delay set 60 ms into a wait starts a new wait of 200 ms: no step at 140 or at 200 from the
  // start, one at 260. 1000 / 200 gives the 5.0 fps text.
  player_.SetDelay(200);
  EXPECT_EQ(player_.RateText(), "(5.0 fps)");
  clock_.Advance(199);
  EXPECT_EQ(Frame(), 0);
  clock_.Advance(1);
  EXPECT_EQ(Frame(), 1);
}

TEST_F(PlaybackTest, TypedDelaysOutsideTheRange) {
  QSignalSpy rate(&player_, &Player::rateTextChanged);
  player_.SetDelay(80);
  EXPECT_EQ(player_.RateText(), "(13.0 fps)");
  player_.SetDelay(0);
  EXPECT_EQ(player_.Delay(), 0);
  EXPECT_EQ(player_.RateText(), "(13.0 fps)") << "no rate for 0: the text stays";
  player_.Run();
  clock_.Advance(1000);
  EXPECT_EQ(Frame(), 0) << "a delay of 0 never ticks";
  EXPECT_TRUE(player_.Playing());
  // Only the change to 80 emitted rateTextChanged; the delay of 0 left the text and emitted
  // nothing.
  EXPECT_EQ(rate.count(), 1);
}

TEST_F(PlaybackTest, RunWithoutAMovieFileLeavesTheTimerOff) {
  // Without the file, Run records the choice but starts no timer.
  std::filesystem::remove(dir_.File("movie.mjpg"));
  player_.Run();
  EXPECT_TRUE(player_.RunChosen());
  EXPECT_FALSE(player_.Playing());
}

TEST_F(PlaybackTest, PlaybackRunsOnPastTheEndOfTheMovie) {
  // Run after End keeps the timer going at the end of the file, waiting for it to grow.
  player_.End();
  player_.Run();
  clock_.Advance(500);
  EXPECT_TRUE(player_.Playing());
  EXPECT_EQ(CurrentPos(), MovieSize());
}

TEST_F(PlaybackTest, JogHoldsRepeatEveryHalfSecond) {
  ClickJog(JogButton::kForward);
  EXPECT_EQ(Frame(), 1) << "a short click is one step";

  // Repeats come at 500 and 1000 ms of a 1200 ms hold, frame 1 to 3.
  player_.PressJog(JogButton::kForward, false);
  clock_.Advance(1200);
  EXPECT_EQ(Frame(), 3);
  player_.ReleaseJog(JogButton::kForward);
  player_.StepForward();
  EXPECT_EQ(Frame(), 4) << "a hold of 1.2 s is two repeats and the click";
  clock_.Advance(2000);
  EXPECT_EQ(Frame(), 4) << "the repeat stopped";
}

TEST_F(PlaybackTest, ShiftSpeedsTheRepeatFromTheNextTick) {
  bool shift = false;
  ScopedShiftState keyboard([&] { return shift; });
  // Timeline from the press: tick at 500 ms gives frame 1; Shift is then held, so the tick at 1000
  // gives frame 2 and ticks follow 100 ms apart at 1100, 1200 and 1300, frame 5. Shift is
  // released, the tick at 1400 already due gives frame 6, and the next is 500 ms away, beyond
  // 1800.
  player_.PressJog(JogButton::kForward, false);
  clock_.Advance(500);
  EXPECT_EQ(Frame(), 1);
  shift = true;
  clock_.Advance(500);  // this tick still comes after 500 ms, then 100 ms apart
  EXPECT_EQ(Frame(), 2);
  clock_.Advance(300);
  EXPECT_EQ(Frame(), 5);
  shift = false;
  clock_.Advance(100);
  EXPECT_EQ(Frame(), 6);
  clock_.Advance(400);
  EXPECT_EQ(Frame(), 6);
  player_.ReleaseJog(JogButton::kForward);

  // The second argument says Shift is down at the press, so the first repeat comes after 100 ms
  // instead of 500.
  player_.PressJog(JogButton::kForward, true);
  shift = true;
  clock_.Advance(100);
  EXPECT_EQ(Frame(), 7) << "Shift held at the press repeats every 100 ms";
  player_.ReleaseJog(JogButton::kForward);
}

TEST_F(PlaybackTest, AJogDuringPlaybackSuspendsItAndResumesAFullDelayLater) {
  player_.Run();
  clock_.Advance(50);
  // A press 50 ms into playback stops the timer but keeps Run chosen.
  player_.PressJog(JogButton::kForward, false);
  EXPECT_FALSE(player_.Playing());
  EXPECT_TRUE(player_.RunChosen());
  // 350 ms after the start is before the first repeat at 550, so the frame has not moved.
  clock_.Advance(300);
  EXPECT_EQ(Frame(), 0);
  player_.ReleaseJog(JogButton::kForward);
  player_.StepForward();
  EXPECT_EQ(Frame(), 1);
  EXPECT_TRUE(player_.Playing());
  // After the click's step, playback waits a full 100 ms delay before the next step.
  clock_.Advance(99);
  EXPECT_EQ(Frame(), 1);
  clock_.Advance(1);
  EXPECT_EQ(Frame(), 2);
}

TEST_F(PlaybackTest, JogBackRepeats) {
  // Ten steps put the position at 22000, the end of frame 10.
  for (int i = 0; i < 10; ++i) player_.StepForward();
  const std::int64_t before = CurrentPos();
  player_.PressJog(JogButton::kBack, false);
  clock_.Advance(500);
  EXPECT_LT(CurrentPos(), before);
  player_.ReleaseJog(JogButton::kBack);
  clock_.Advance(2000);
  // The single repeat at 500 ms moved the position back by 1998 bytes, two bytes short of a frame.
  EXPECT_EQ(CurrentPos(), before - (kFrameLength - 2)) << "one repeat, then none";
}

TEST_F(PlaybackTest, ASuspendedPlaybackComesBackAsItWas) {
  player_.Run();
  // SuspendPlayback reports true while the timer runs and false when it is not running.
  EXPECT_TRUE(player_.SuspendPlayback());
  EXPECT_FALSE(player_.Playing());
  EXPECT_TRUE(player_.RunChosen()) << "the buttons are not touched";
  player_.RestorePlayback(true);
  EXPECT_TRUE(player_.Playing());
  player_.Pause();
  EXPECT_FALSE(player_.SuspendPlayback());
}

TEST_F(PlaybackTest, TimedFailuresAreReportedNotThrown) {
  QSignalSpy failures(&player_, &Player::failed);
  // The frames vanish under the player: the steps find nothing, which is no
  // failure. A failure needs a step that throws; a picture that cannot be
  // shown is skipped by the forward step and thrown by the back step.
  testing::WriteFile(dir_.File("movie.mjpg"), ByteVector(200000, 0x00));
  // The back repeat at 500 ms is the only step that runs, since no forward step is taken.
  player_.PressJog(JogButton::kBack, false);
  clock_.Advance(500);
  player_.ReleaseJog(JogButton::kBack);
  ASSERT_EQ(failures.count(), 1);
  // The failed signal carries the command that failed and its message.
  EXPECT_EQ(failures[0][0].value<Command>(), Command::kBackRepeat);
  // The message is built from libjpeg's error code, JERR_INPUT_EMPTY from jerror.h.
  EXPECT_EQ(failures[0][1].toString(), QString("JPEG error #%1").arg(JERR_INPUT_EMPTY));
}

TEST(PlayerRate, UsesTheLocalesDecimalSeparator) {
  testing::FakeClock clock;
  const QLocale before;
  // Under a German default locale, 1000 / 120 = 8.33 comes out with a decimal comma. The earlier
  // default is restored afterwards; EXPECT_EQ does not return early, so the restore still runs
  // when the check fails.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  Player player(120);
  EXPECT_EQ(player.RateText(), "(8,3 fps)");
  QLocale::setDefault(before);
}

// The screen gets a 1080p frame at half size in the default view, at full
// size in a view larger than half; the export always at full size.
TEST_F(PlayerTest, TheScreenGetsLargeFramesScaledAndTheExportAtFullSize) {
  Open({testing::ColourFrame(1920, 1080, 0), testing::ColourFrame(1920, 1080, 1)});
  player_.StepForward();
  // In a 469 x 352 view, a quarter of 1920 x 1080 would be 480 x 270, too few rows, so the screen
  // gets half size.
  const DecodedBitmap* shown = player_.PixelsToShow(469, 352);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->width, 960);
  EXPECT_EQ(shown->height, 540);
  // The export decodes at full size whatever the screen got.
  const Player::DecodedFrame exported = player_.DecodeFrame();
  ASSERT_NE(exported.pixels, nullptr);
  EXPECT_EQ(exported.pixels->width, 1920);
  EXPECT_EQ(exported.pixels->height, 1080);

  player_.StepForward();
  ASSERT_EQ(Shown(), 1);
  // A view of 1000 x 600 is wider than half the frame (960), so the new frame is decoded at full
  // size.
  EXPECT_EQ(player_.PixelsToShow(1000, 600)->width, 1920) << "a view over half the frame";
  // The full-size bitmap now serves the smaller view too, without a decode at half size.
  EXPECT_EQ(player_.PixelsToShow(469, 352)->width, 1920) << "no decode once the full size is";
}

}  // namespace
}  // namespace velmora
