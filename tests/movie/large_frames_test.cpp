// Cameras whose frames are larger than the scanner's own window: with a
// window large enough every command finds them; without it the player does
// exactly what it always did.
#include <gtest/gtest.h>

#include "fake_clock.h"
#include "jpeg_fixtures.h"
#include "movie/frame_scanner.h"
#include "movie/player/player.h"
#include "temp_dir.h"

namespace velmora {
namespace {

using testing::ByteVector;

class LargeFramesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (int i = 0; i < 5; ++i) {
      frames_.push_back(testing::PaddedToSize(testing::ColourFrame(1920, 1080, i), kLengths[i]));
    }
  }
  static void TearDownTestSuite() { frames_.clear(); }

  void Open(std::int64_t window) {
    const std::string path = dir_.File("camera.mjpg");
    testing::WriteFile(path, testing::Join(frames_));
    player_.SetScanWindow(window);
    try {
      player_.Open(QString::fromStdString(path));
    } catch (const std::exception& error) {
      open_error_ = error.what();
    }
  }
  // Which frame is on screen, by its bytes (up to its end marker's FF).
  int Shown() const {
    const JpegPicture* picture = player_.Picture();
    if (picture == nullptr) return -1;
    for (int k = 0; k < 5; ++k) {
      const ByteVector& frame = frames_[static_cast<std::size_t>(k)];
      if (std::equal(picture->bytes().begin(), picture->bytes().end(), frame.begin(),
                     frame.end() - 1)) {
        return k;
      }
    }
    return -2;
  }
  static std::int64_t StartOf(int k) {
    std::int64_t start = 0;
    for (int i = 0; i < k; ++i) start += kLengths[i];
    return start;
  }

  // The back rule assumes frames of one length, as it always has: the last
  // three are.
  static constexpr std::size_t kLengths[] = {200000, 400000, 300000, 300000, 300000};
  static inline std::vector<ByteVector> frames_;
  testing::TempDir dir_;
  testing::FakeClock clock_;
  Player player_{100};
  std::string open_error_;
};

TEST_F(LargeFramesTest, AOneMebibyteWindowStepsJogsSeeksAndEndsOnEveryFrame) {
  Open(1 << 20);
  ASSERT_EQ(open_error_, "");
  EXPECT_EQ(Shown(), 0);
  EXPECT_EQ(player_.Picture()->header().width, 1920);
  for (int k = 1; k < 5; ++k) {
    EXPECT_EQ(player_.StepForward(), Stepped::kShown);
    EXPECT_EQ(Shown(), k);
    EXPECT_EQ(player_.CurrentPos(), StartOf(k + 1));
  }
  EXPECT_EQ(player_.StepForward(), Stepped::kNothingNew);
  // The back rule as with small frames: after a forward step the first
  // two back steps show the same frame.
  for (const int expected : {3, 3, 2}) {
    player_.StepBack();
    EXPECT_EQ(Shown(), expected);
  }
  player_.End();
  EXPECT_EQ(player_.CurrentPos(), player_.MovieSize());
  ASSERT_NE(player_.Picture(), nullptr);
  EXPECT_EQ(player_.Picture()->bytes().size(), kLengths[4]) << "End takes the tail whole";
  // A seek to 30% of the file skips to the end of the frame there, and
  // shows the one after it.
  player_.SeekTo(30, 100);
  EXPECT_EQ(Shown(), 2);
  EXPECT_NE(player_.DecodeFrame().pixels, nullptr);
}

TEST_F(LargeFramesTest, TheScannersOwnWindowBehavesAsItAlwaysHas) {
  Open(ScanWindowSize);
  EXPECT_TRUE(open_error_.starts_with("JPEG error #")) << open_error_;
  EXPECT_EQ(player_.Picture(), nullptr);
  // No end marker within the window: the step creeps a byte.
  const std::int64_t before = player_.CurrentPos();
  EXPECT_EQ(player_.StepForward(), Stepped::kCrept);
  EXPECT_EQ(player_.CurrentPos(), before + 1);
}

}  // namespace
}  // namespace velmora
