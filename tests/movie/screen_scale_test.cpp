// Frames larger than their view are decoded at a fraction of their size for
// the screen; everything else keeps the full size.
#include "movie/screen_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "jpeg_fixtures.h"
#include "movie/jpeg_picture.h"

namespace velmora {
namespace {

using testing::ByteVector;

// `what` only describes the case; test names come from the index.
struct ScaleCase {
  const char* what;
  int frame_width, frame_height, view_width, view_height;
  int scale;
};

class ScreenScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScreenScaleTest, TheLargestFractionThatStillCoversTheView) {
  const ScaleCase& c = GetParam();
  // ScreenScale gives the divisor at which the frame is decoded for a view of that size.
  EXPECT_EQ(ScreenScale(c.frame_width, c.frame_height, c.view_width, c.view_height), c.scale);
}

// Worked cases: 3840 x 2160 in 467 x 347 at an eighth is 480 x 270, short of 347 rows, so a
// quarter (960 x 540) is chosen; 7680 x 4320 is limited to an eighth although a smaller fraction
// would still cover the view.
INSTANTIATE_TEST_SUITE_P(
    Views, ScreenScaleTest,
    ::testing::Values(
        ScaleCase{"VGA in the default view", 640, 480, 469, 352, 1},
        ScaleCase{"720p: a quarter would leave the view short", 1280, 720, 469, 352, 2},
        ScaleCase{"1080p: 270 rows at a quarter are fewer than 352", 1920, 1080, 469, 352, 2},
        ScaleCase{"4K in the default view", 3840, 2160, 467, 347, 4},
        ScaleCase{"4K maximised on a 1080p screen", 3840, 2160, 1920, 1080, 2},
        ScaleCase{"4K one pixel wider than half", 3840, 2160, 1921, 1080, 1},
        ScaleCase{"an eighth at most", 7680, 4320, 469, 352, 8},
        ScaleCase{"exactly half both ways", 940, 704, 470, 352, 2},
        ScaleCase{"half one way only", 939, 704, 470, 352, 1},
        ScaleCase{"a view with no area", 1920, 1080, 0, 0, 1}),
    [](const ::testing::TestParamInfo<ScaleCase>& info) {
      // The descriptions contain spaces, which gtest does not accept in test names.
      return "Case" + std::to_string(info.index);
    });

// The mean of the absolute differences between a colour bitmap and the
// full-size one averaged over each `scale` x `scale` block.
double MeanDifferenceFromBlocks(const DecodedBitmap& scaled, const DecodedBitmap& full, int scale) {
  // Each bitmap has four bytes per pixel; only channels 0 to 2 are compared.
  double total = 0;
  int count = 0;
  for (int y = 0; y < scaled.height; ++y) {
    for (int x = 0; x < scaled.width; ++x) {
      for (int channel = 0; channel < 3; ++channel) {
        int sum = 0;
        int pixels = 0;
        // Blocks at the right and bottom edges are cut off at the frame's border and averaged over
        // the pixels that exist.
        for (int dy = 0; dy < scale && y * scale + dy < full.height; ++dy) {
          for (int dx = 0; dx < scale && x * scale + dx < full.width; ++dx) {
            sum += full.Row(y * scale + dy)[(x * scale + dx) * 4 + channel];
            ++pixels;
          }
        }
        total += std::abs(scaled.Row(y)[x * 4 + channel] - static_cast<double>(sum) / pixels);
        ++count;
      }
    }
  }
  // The mean over all channels of all scaled pixels.
  return total / count;
}

TEST(ScaledDecode, EachFractionIsTheFrameAtThatSizeRoundedUp) {
  const ByteVector frame = testing::ColourFrame(203, 117, 4);
  JpegPicture full_picture = JpegPicture::Load(frame);
  const DecodedBitmap& full = *full_picture.Bitmap();
  for (const int scale : {2, 4, 8}) {
    SCOPED_TRACE(scale);
    // A fresh picture for each scale, so that each size is decoded on its own and not served from
    // the full-size bitmap.
    JpegPicture picture = JpegPicture::Load(frame);
    const DecodedBitmap* scaled = picture.Bitmap(scale);
    ASSERT_NE(scaled, nullptr);
    // The size rounds up: 203 x 117 becomes 102 x 59 at a half, 51 x 30 at a quarter and 26 x 15
    // at an eighth.
    EXPECT_EQ(scaled->width, (203 + scale - 1) / scale);
    EXPECT_EQ(scaled->height, (117 + scale - 1) / scale);
    EXPECT_EQ(scaled->stride, scaled->width * 4);
    // The scaled pixels must be within an average of 6 levels of the block means of the full
    // decode.
    EXPECT_LT(MeanDifferenceFromBlocks(*scaled, full, scale), 6.0);
    EXPECT_EQ(picture.Bitmap(scale), scaled) << "kept for the next paint";
  }
}

TEST(ScaledDecode, TheFullSizeIsDecodedBesideTheScreensPixelsAndThenServesBoth) {
  JpegPicture picture = JpegPicture::Load(testing::ColourFrame(320, 240, 1));
  // The quarter first, then the full size: the full decode must not free or move the quarter's
  // pixels.
  const DecodedBitmap* quarter = picture.Bitmap(4);
  ASSERT_NE(quarter, nullptr);
  const std::uint8_t* quarter_pixels = quarter->pixels.get();
  const DecodedBitmap* full = picture.Bitmap();
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->width, 320);
  EXPECT_EQ(quarter->pixels.get(), quarter_pixels) << "a view may still look at them";
  EXPECT_EQ(quarter->width, 80);
  // Once the full size exists, any other scale returns it.
  EXPECT_EQ(picture.Bitmap(2), full) << "nothing is decoded again once the full size is";

  // A second picture decoded at a quarter and then at a half: without a full-size bitmap, the new
  // scale is decoded at its own size.
  JpegPicture resized = JpegPicture::Load(testing::ColourFrame(320, 240, 1));
  ASSERT_EQ(resized.Bitmap(4)->width, 80);
  EXPECT_EQ(resized.Bitmap(2)->width, 160) << "a view of another size";
}

TEST(ScaledDecode, GreyFramesKeepTheir236GreysAtAnySize) {
  const ByteVector frame = testing::GreyFrame(160, 120, 2);
  JpegPicture full = JpegPicture::Load(frame);
  const std::vector<std::uint32_t> palette = full.Bitmap()->palette;
  for (const int scale : {2, 4, 8}) {
    JpegPicture picture = JpegPicture::Load(frame);
    const DecodedBitmap* scaled = picture.Bitmap(scale);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->bits_per_pixel, 8);
    // 160 x 120 divides by 2, 4 and 8 exactly.
    EXPECT_EQ(scaled->width, 160 / scale);
    EXPECT_EQ(scaled->palette, palette) << scale;
  }
}

TEST(ScaledDecode, AFailureAtOneSizeIsReportedOnceForAll) {
  const ByteVector frame = testing::FailingProgressiveFrame();

  JpegPicture picture = JpegPicture::Load(frame);
  // The first decode throws; later requests at any size return nullptr without throwing, and
  // DecodeError keeps the message.
  EXPECT_THROW(picture.Bitmap(2), JpegError);
  EXPECT_FALSE(picture.DecodeError().empty());
  EXPECT_EQ(picture.Bitmap(), nullptr) << "the export is told by DecodeError";
  EXPECT_EQ(picture.Bitmap(4), nullptr);
}

}  // namespace
}  // namespace velmora
