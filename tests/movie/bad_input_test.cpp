// The files a user's disk holds that are no good movie: what the player
// says of each, and that every command then still works on it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// clang-format off
#include <cstdio>
#include <jerror.h>
// clang-format on

#include <filesystem>
#include <functional>

#include "fake_clock.h"
#include "jpeg_fixtures.h"
#include "movie/player/player.h"
#include "temp_dir.h"

namespace velmora {
namespace {

using testing::ByteVector;

// Gives the message the player reports for a libjpeg error code, for example "JPEG error #"
// followed by the code's number.
std::string JpegText(int code) {
  return "JPEG error #" + std::to_string(code);
}

struct BadInput {
  const char* name;
  // Makes the input at the path; returns nothing to say, or the message
  // the open gives.
  std::function<void(const std::string&)> make;
  std::string open_message;   // empty: opens and shows its first frame
  std::string paint_message;  // empty: the frame on screen decodes
};

TEST(BadInput, EveryKindOfBrokenFileGivesItsMessageAndNothingWorse) {
  testing::TempDir dir;
  testing::FakeClock clock;
  const ByteVector good = testing::ColourFrame(64, 48, 1);
  const ByteVector progressive = testing::ColourFrame(16, 16, 2, {.progressive = true});
  const auto put = [](const std::string& path, const ByteVector& bytes) {
    testing::WriteFile(path, bytes);
  };
  // A '*' in an open message stands for the case's path and is replaced before comparing.
  const std::vector<BadInput> cases = {
      {"an empty file", [&](auto& p) { put(p, {}); }, JpegText(JERR_INPUT_EMPTY), ""},
      {"a file of zeros", [&](auto& p) { put(p, ByteVector(1 << 20, 0)); },
       JpegText(JERR_INPUT_EMPTY), ""},
      {"a folder", [](auto& p) { std::filesystem::create_directory(p); },
       "Cannot open file \"*\". Is a directory", ""},
      {"a pipe", [](auto& p) { ::mkfifo(p.c_str(), 0600); },
       "Cannot open file \"*\". Invalid argument", ""},
      {"a truncated last frame",
       [&](auto& p) {
         // A good frame is followed by a copy with its last 200 bytes cut. This still opens and
         // paints with no message.
         put(p, testing::Join({good, ByteVector(good.begin(), good.end() - 200)}));
       },
       "", ""},
      {"a start marker without an end",
       [&](auto& p) {
         // A start marker followed by three bytes and no end.
         put(p, ByteVector{0xFF, 0xD8, 1, 2, 3});
       },
       JpegText(JERR_INPUT_EMPTY), ""},
      {"a frame over 150000 bytes", [&](auto& p) { put(p, testing::PaddedToSize(good, 150001)); },
       JpegText(JERR_INPUT_EMPTY), ""},
      {"65535 x 65535", [&](auto& p) { put(p, testing::WithDimensions(good, 65535, 65535)); },
       JpegText(JERR_IMAGE_TOO_BIG), ""},
      {"CMYK", [&](auto& p) { put(p, testing::ColourFrame(32, 32, 0, {.cmyk = true})); },
       JpegText(JERR_CONVERSION_NOTIMPL), ""},
      {"12-bit", [&](auto& p) { put(p, testing::WithPrecision(good, 12)); },
       JpegText(JERR_BAD_PRECISION), ""},
      {"arithmetic-coded",
       [&](auto& p) { put(p, testing::ColourFrame(64, 48, 0, {.arithmetic = true})); }, "", ""},
      {"thousands of scans",
       [&](auto& p) { put(p, testing::WithRepeatedLastScan(progressive, 800)); }, "",
       JpegText(JERR_BAD_SCAN_SCRIPT)},
  };
  // Keeps the 800-scan input under the size that the over-150000-byte case exceeds, so it fails at
  // painting and not at opening.
  ASSERT_LT(testing::WithRepeatedLastScan(progressive, 800).size(), 150000u);
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own file named from its index, for example case-3 for the pipe.
    const std::string path = dir.File(std::string("case-") + std::to_string(&c - cases.data()));
    c.make(path);
    Player player(100);
    std::string said;
    try {
      player.Open(QString::fromStdString(path));
    } catch (const std::exception& error) {
      said = error.what();
    }
    std::string expected = c.open_message;
    // Only the first '*' is replaced, turning "Cannot open file \"*\"..." into the message with
    // the real path.
    if (const auto star = expected.find('*'); star != std::string::npos) {
      expected.replace(star, 1, path);
    }
    EXPECT_EQ(said, expected);
    // A decode with no error gives an empty string, matching the cases whose paint_message is
    // empty.
    const std::string painted = player.DecodeFrame().error.value_or(QString()).toStdString();
    EXPECT_EQ(painted, c.paint_message);
    // Every command still works on it, playback included.
    player.Run();
    clock.Advance(1000);
    player.End();
    // Home and StepBack may throw JpegError on these inputs, and that is ignored. Run, Advance,
    // End and SeekTo must not throw at all.
    try {
      player.Home();
    } catch (const JpegError&) {
    }
    player.SeekTo(200, 465);
    try {
      player.StepBack();
    } catch (const JpegError&) {
    }
  }
  // ru_maxrss is in kilobytes on Linux, so the limit 1 << 20 is 1 GiB for the whole run of cases.
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  EXPECT_LT(usage.ru_maxrss, 1L << 20) << "kilobytes: memory stays bounded";
}

TEST(BadInput, AFileThatShrinksUnderThePlayerGivesEmptyFramesAndNoCrash) {
  testing::TempDir dir;
  testing::FakeClock clock;
  std::vector<ByteVector> frames;
  for (int i = 0; i < 10; ++i) frames.push_back(testing::ColourFrame(32, 24, i));
  const std::string path = dir.File("shrinking.mjpg");
  testing::WriteFile(path, testing::Join(frames));
  Player player(100);
  player.Open(QString::fromStdString(path));
  for (int i = 0; i < 6; ++i) player.StepForward();
  // The file is cut to three times the first frame's length while the player stands past the sixth
  // frame.
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(frames[0].size() * 3)), 0);
  const JpegPicture* shown = player.Picture();
  player.StepForward();
  player.StepForward();
  // The steps past the cut find no frame, so the picture and the bar stay where they were.
  EXPECT_EQ(player.Picture(), shown) << "nothing new to show";
  EXPECT_EQ(player.BarPosition(), 100);
  player.End();
  EXPECT_EQ(player.CurrentPos(), player.MovieSize());
  player.Home();
  // After Home, the position equals the first frame's length.
  EXPECT_EQ(player.CurrentPos(), static_cast<std::int64_t>(frames[0].size()));
}

TEST(BadInput, ASparseFilePastFourGigabytesWithFramesAtItsEnd) {
  testing::TempDir dir;
  testing::FakeClock clock;
  std::vector<ByteVector> frames;
  for (int i = 0; i < 5; ++i) frames.push_back(testing::ColourFrame(32, 24, i));
  const ByteVector tail = testing::Join(frames);
  const std::string path = dir.File("sparse.mjpg");
  // 9 << 29 = 4,831,838,208 bytes, which takes the frames past offsets that fit in 32 bits.
  const std::int64_t hole = std::int64_t{9} << 29;  // 4.5 GiB of nothing
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
  // Writing only at the offset leaves the hole unwritten, so the file is sparse.
  ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), hole), static_cast<ssize_t>(tail.size()));
  ::close(fd);
  Player player(100);
  // Open throws because the start of the file holds no frame, yet the movie stays loaded for the
  // commands that follow.
  EXPECT_THROW(player.Open(QString::fromStdString(path)), JpegError) << "no frame at its start";
  EXPECT_TRUE(player.HasMovie());
  player.End();
  const auto shown = player.Picture()->bytes();
  EXPECT_EQ(ByteVector(shown.begin(), shown.end()), frames.back());
  player.StepBack();
  EXPECT_EQ(player.CurrentPos(), hole + static_cast<std::int64_t>(tail.size()) -
                                     static_cast<std::int64_t>(frames[3].size()) + 2);
  // Seeking to the full range puts the bar at its end, 100.
  player.SeekTo(465, 465);
  EXPECT_EQ(player.BarPosition(), 100);
}

}  // namespace
}  // namespace velmora
