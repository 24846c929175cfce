/*
 * Tests the navigation steps over a MovieState. Each step reads from MovieStream around
 * CurrentPos, cuts a frame with the scanner, and moves CurrentPos. The tests check the frame
 * handed on, the new CurrentPos, and where the stream was left. The fixture joins 80 frames padded
 * to 3000 bytes each, so every frame starts at a known offset. Forward, back, home, end, skip and
 * seek steps are covered, along with the conversions between bar positions and byte offsets.
 */
#include "movie/navigation.h"

#include <gtest/gtest.h>

#include "jpeg_fixtures.h"
#include "memory_stream.h"
#include "movie/frame_scanner.h"

namespace velmora {
namespace {

using testing::ByteVector;

constexpr std::int64_t kFrameLength = 3000;
constexpr int kFrames = 80;  // 240000 bytes: back steps read full windows

class NavigationTest : public ::testing::Test {
 protected:
  NavigationTest() {
    for (int i = 0; i < kFrames; ++i) {
      // Padding gives every frame the same length, which the back rule assumes.
      frames_.push_back(testing::PaddedToSize(testing::ColourFrame(16, 16, i), kFrameLength));
    }
    movie_.MovieStream = std::make_unique<testing::MemoryStream>(testing::Join(frames_));
    movie_.MovieSize = movie_.MovieStream->Size();
  }

  // Frame k as the forward and back rules hand it on: without its D9.
  ByteVector Shown(int k) const { return ByteVector(frames_[k].begin(), frames_[k].end() - 1); }
  static std::int64_t StartOf(int k) { return k * kFrameLength; }

  std::vector<ByteVector> frames_;
  MovieState movie_;
};

TEST_F(NavigationTest, ForwardStepsShowEachFrameAndEndJustPastItsMarker) {
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(ForwardStep(movie_), Shown(k));
    EXPECT_EQ(movie_.CurrentPos, StartOf(k + 1));
    // A forward step reads a whole window from the frame's start, so the stream ends
    // ScanWindowSize later or at the end of the file.
    EXPECT_EQ(movie_.MovieStream->Position(),
              std::min(StartOf(k) + ScanWindowSize, movie_.MovieSize));
  }
}

TEST_F(NavigationTest, BackStepsWalkBackAsTheTableSays) {
  const int k = 60;
  movie_.CurrentPos = StartOf(k + 1);  // frame k on screen
  struct Row {
    int shown;
    std::int64_t current_pos;
  };
  // The first back step from frame k shows k - 1 directly. CurrentPos then lands 2, 4, 6 and 8
  // bytes past the start of a frame, so k - 1 is shown twice in a row.
  const std::vector<Row> table = {
      {k - 1, StartOf(k) + 2},
      {k - 1, StartOf(k - 1) + 4},
      {k - 2, StartOf(k - 2) + 6},
      {k - 3, StartOf(k - 3) + 8},
  };
  for (std::size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(BackStep(movie_), Shown(table[i].shown));
    EXPECT_EQ(movie_.CurrentPos, table[i].current_pos);
    // Each back step leaves the stream one byte before CurrentPos.
    EXPECT_EQ(movie_.MovieStream->Position(), movie_.CurrentPos - 1);
  }
}

TEST_F(NavigationTest, ForwardStepsAfterBackStepsFirstFinishTheFrameTheyStartIn) {
  const int k = 60;
  movie_.CurrentPos = StartOf(k + 1);
  BackStep(movie_);  // k - 1 on screen, CurrentPos inside frame k
  const FrameStream rest = ForwardStep(movie_);
  // CurrentPos is 2 bytes into frame k, so the forward step hands on only the rest of that frame,
  // from byte 2 up to its D9.
  EXPECT_EQ(rest, ByteVector(frames_[k].begin() + 2, frames_[k].end() - 1))
      << "the rest of frame k, without its start marker";
  EXPECT_EQ(movie_.CurrentPos, StartOf(k + 1));
  EXPECT_EQ(ForwardStep(movie_), Shown(k + 1));

  movie_.CurrentPos = StartOf(k + 1);
  BackStep(movie_);
  BackStep(movie_);
  BackStep(movie_);  // k - 2 on screen
  // After three back steps CurrentPos is 6 bytes into frame k - 2. One forward step finishes that
  // frame, and the next shows k - 1.
  ForwardStep(movie_);
  EXPECT_EQ(ForwardStep(movie_), Shown(k - 1));
}

TEST_F(NavigationTest, BackStepsFromAndInsideTheFirstFrame) {
  movie_.CurrentPos = StartOf(1);
  EXPECT_EQ(BackStep(movie_), Shown(0));
  EXPECT_EQ(movie_.CurrentPos, 2);
  // Inside the first frame there is no end marker after its start: nothing
  // is shown and CurrentPos creeps one byte on.
  EXPECT_TRUE(BackStep(movie_).empty());
  EXPECT_EQ(movie_.CurrentPos, 3);
  movie_.CurrentPos = kFrameLength - 1;  // the window ends just before the D9
  EXPECT_TRUE(BackStep(movie_).empty());
  EXPECT_EQ(movie_.CurrentPos, kFrameLength);
  // From the first frame's end, the back step shows frame 0 again and returns CurrentPos to 2.
  EXPECT_EQ(BackStep(movie_), Shown(0));
  EXPECT_EQ(movie_.CurrentPos, 2);
}

TEST_F(NavigationTest, AtTheEndOfTheFileTheForwardStepWaitsForMore) {
  movie_.CurrentPos = movie_.MovieSize;
  EXPECT_TRUE(ForwardStep(movie_).empty());
  EXPECT_EQ(movie_.CurrentPos, movie_.MovieSize);
  EXPECT_EQ(ProgressPercent(movie_.CurrentPos, movie_.MovieSize), 100);
  // Half a frame at the tail, its end marker not written yet.
  movie_.MovieStream = std::make_unique<testing::MemoryStream>(testing::Join(
      {testing::Join(frames_), ByteVector(frames_[0].begin(), frames_[0].begin() + 500)}));
  // The stream now holds 500 more bytes than MovieSize records. With no D9 among them, CurrentPos
  // stays at the last frame's end.
  EXPECT_TRUE(ForwardStep(movie_).empty());
  EXPECT_EQ(movie_.CurrentPos, StartOf(kFrames)) << "the half frame is not stepped into";
}

TEST(Navigation, AFullWindowWithoutAnEndMarkerStillMovesOneByte) {
  MovieState movie;
  movie.MovieStream = std::make_unique<testing::MemoryStream>(ByteVector(ScanWindowSize + 10, 0));
  // Unlike the short tail above, a full window without a D9 moves CurrentPos by one byte.
  EXPECT_TRUE(ForwardStep(movie).empty());
  EXPECT_EQ(movie.CurrentPos, 1);
}

TEST_F(NavigationTest, HomeAndEnd) {
  movie_.CurrentPos = StartOf(30);
  EXPECT_EQ(HomeStep(movie_), Shown(0));
  // Home reads a full window from 0 and leaves CurrentPos just past frame 0's D9.
  EXPECT_EQ(movie_.CurrentPos, kFrameLength);
  EXPECT_EQ(movie_.MovieStream->Position(), ScanWindowSize);

  EXPECT_EQ(EndStep(movie_), frames_.back()) << "the whole last frame, D9 included";
  EXPECT_EQ(movie_.CurrentPos, movie_.MovieSize);
  EXPECT_EQ(movie_.MovieStream->Position(), movie_.MovieSize);
}

// End takes everything from the last start marker to the end of the file, whether the last frame
// is cut short or followed by other bytes.
TEST(Navigation, EndTakesAnIncompleteLastFrameOrTrailingBytesAsTheyAre) {
  const ByteVector a = testing::ColourFrame(16, 16, 1);
  const ByteVector b = testing::ColourFrame(16, 16, 2);
  const ByteVector cut_b(b.begin(), b.begin() + 100);
  const ByteVector trailing = {'-', '-', 'e', 'n', 'd'};
  for (const auto& [movie_bytes, expected] : std::vector<std::pair<ByteVector, ByteVector>>{
           {testing::Join({a, cut_b}), cut_b},
           {testing::Join({a, b, trailing}), testing::Join({b, trailing})}}) {
    MovieState movie;
    movie.MovieStream = std::make_unique<testing::MemoryStream>(movie_bytes);
    EXPECT_EQ(EndStep(movie), expected);
    EXPECT_EQ(movie.CurrentPos, static_cast<std::int64_t>(movie_bytes.size()));
  }
}

TEST_F(NavigationTest, SkippingToAFrameBoundary) {
  SkipToFrameBoundary(movie_, 0);
  // The skip lands just past the first D9 at or after the offset, and the stream ends up there
  // too. Offset 0 gives 3000, and 100 bytes into frame 5 gives the start of frame 6.
  EXPECT_EQ(movie_.CurrentPos, kFrameLength);
  EXPECT_EQ(movie_.MovieStream->Position(), kFrameLength);
  SkipToFrameBoundary(movie_, StartOf(5) + 100);
  EXPECT_EQ(movie_.CurrentPos, StartOf(6));
  SkipToFrameBoundary(movie_, movie_.MovieSize);
  EXPECT_EQ(movie_.CurrentPos, movie_.MovieSize + 1);
}

TEST_F(NavigationTest, ASeekCutsTheSameFrameAsASkipAndAStep) {
  // Offsets where the next frame lies whole in the window read, where it
  // runs past it, and past the end.
  for (const std::int64_t offset :
       {std::int64_t{0}, StartOf(5) + 100, StartOf(kFrames - 1) - 10, movie_.MovieSize - 3,
        movie_.MovieSize, movie_.MovieSize + 50}) {
    SCOPED_TRACE(offset);
    MovieState twice;
    twice.MovieStream = std::make_unique<testing::MemoryStream>(testing::Join(frames_));
    // The expected result comes from a separate MovieState over the same bytes, so the seek is
    // compared with a skip and a step that share no reads with it.
    SkipToFrameBoundary(twice, offset);
    const FrameStream expected = ForwardStep(twice);
    const FrameStream seek = SeekStep(movie_, offset);
    EXPECT_TRUE(seek == ByteVector(expected.begin(), expected.end()));
    EXPECT_EQ(movie_.CurrentPos, twice.CurrentPos);
    EXPECT_EQ(movie_.MovieStream->Position(), twice.MovieStream->Position());
    EXPECT_EQ(movie_.MovieSize, twice.MovieSize);
  }
}

// With frames of 100000 bytes, a seek to 10 skips frame 0. Frame 1 is then read in a fresh window
// from 100000, which leaves the stream at 100000 + ScanWindowSize and CurrentPos just past frame
// 1.
TEST(Navigation, ASeekWhoseFrameRunsPastItsWindowReadsAgain) {
  std::vector<ByteVector> frames;
  for (int i = 0; i < 4; ++i) {
    frames.push_back(testing::PaddedToSize(testing::ColourFrame(16, 16, i), 100000));
  }
  MovieState movie;
  movie.MovieStream = std::make_unique<testing::MemoryStream>(testing::Join(frames));
  const FrameStream seek = SeekStep(movie, 10);
  EXPECT_TRUE(seek == ByteVector(frames[1].begin(), frames[1].end() - 1));
  EXPECT_EQ(movie.CurrentPos, 200000);
  EXPECT_EQ(movie.MovieStream->Position(), 100000 + ScanWindowSize);
}

TEST(Navigation, BarPositionsAndOffsets) {
  // BarPositionAt clamps to 0..100 and rounds halves to even. OffsetAtBarPosition converts the
  // other way on 64-bit offsets, so 100% of 6 GiB gives the whole size.
  EXPECT_EQ(BarPositionAt(0, 465), 0);
  EXPECT_EQ(BarPositionAt(465, 465), 100);
  EXPECT_EQ(BarPositionAt(-40, 465), 0);
  EXPECT_EQ(BarPositionAt(900, 465), 100);
  EXPECT_EQ(BarPositionAt(1, 8), 12);             // 12.5 to even
  EXPECT_EQ(BarPositionAt(3, 8), 38);             // 37.5 to even
  EXPECT_EQ(OffsetAtBarPosition(50, 1001), 500);  // 500.5 to even
  EXPECT_EQ(OffsetAtBarPosition(100, std::int64_t{6} << 30), std::int64_t{6} << 30);
}

}  // namespace
}  // namespace velmora
