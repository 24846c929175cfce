/*
 * Tests the progress percentage and the frame-rate text. ProgressPercent rounds halves to even,
 * handles 64-bit sizes and gives 0 for an empty movie. FrameRateText gives 1000 / delay with the
 * given decimal separator, or nothing for a delay of 0 or less.
 */
#include "movie/movie_state.h"

#include <gtest/gtest.h>

#include "movie/frame_rate_text.h"

namespace velmora {
namespace {

TEST(ProgressPercent, RoundsHalvesToEvenAndSurvivesAnEmptyMovie) {
  EXPECT_EQ(ProgressPercent(1, 8), 12);   // 12.5
  EXPECT_EQ(ProgressPercent(3, 8), 38);   // 37.5
  EXPECT_EQ(ProgressPercent(1, 200), 0);  // 0.5
  EXPECT_EQ(ProgressPercent(3, 200), 2);  // 1.5
  EXPECT_EQ(ProgressPercent(100, 100), 100);
  // Positions past the size are not clamped to 100.
  EXPECT_EQ(ProgressPercent(101, 100), 101);
  EXPECT_EQ(ProgressPercent(std::int64_t{5} << 32, std::int64_t{10} << 32), 50);
  EXPECT_EQ(ProgressPercent(1, 0), 0);
  EXPECT_EQ(ProgressPercent(0, 0), 0);
}

TEST(FrameRateText, TableOfDelays) {
  // Rates of 10 and above show as whole numbers (12.5 becomes 13.0, 90.9 becomes 91.0); lower
  // rates keep one decimal (8.33 becomes 8.3).
  const std::vector<std::pair<int, std::string>> table = {
      {33, "(30.0 fps)"},  {40, "(25.0 fps)"},    {67, "(15.0 fps)"}, {80, "(13.0 fps)"},
      {100, "(10.0 fps)"}, {120, "(8.3 fps)"},    {150, "(6.7 fps)"}, {1000, "(1.0 fps)"},
      {3000, "(0.3 fps)"}, {999999, "(0.0 fps)"}, {11, "(91.0 fps)"}, {5, "(200.0 fps)"},
  };
  for (const auto& [delay, text] : table) EXPECT_EQ(FrameRateText(delay, "."), text) << delay;
  EXPECT_EQ(FrameRateText(120, ","), "(8,3 fps)");
  EXPECT_FALSE(FrameRateText(0, "."));
  EXPECT_FALSE(FrameRateText(-5, "."));
}

}  // namespace
}  // namespace velmora
