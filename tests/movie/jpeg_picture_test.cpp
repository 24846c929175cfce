/*
 * Tests JpegPicture. Load reads only the header through libjpeg and keeps the frame's bytes.
 * Bitmap() decodes on its first call and keeps the result, and every failure surfaces as a
 * JpegError carrying libjpeg's error code. Decoded colour frames must match a reference decode
 * exactly, and grey ones must match within a tolerance for their dithered palette. Cut or noisy
 * frames must end in either a picture or a JpegError.
 */
#include "movie/jpeg_picture.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <gtest/gtest.h>

#include <random>

#include "jpeg_fixtures.h"
#include "test_pattern.h"

namespace velmora {
namespace {

using testing::ByteVector;

// The scanner's cuts hand frames on without their final D9, so the decode tests feed frames in
// that form.
ByteVector WithoutLastByte(const ByteVector& frame) {
  return ByteVector(frame.begin(), frame.end() - 1);
}

// -1 stands for a load that did not throw; none of libjpeg's error codes is negative.
int LoadErrorCode(const ByteVector& bytes) {
  try {
    JpegPicture::Load(bytes);
  } catch (const JpegError& e) {
    return e.code();
  }
  return -1;
}

TEST(JpegPicture, LoadingReadsTheHeaderOnlyAndKeepsTheBytes) {
  const ByteVector colour = testing::ColourFrame(64, 48);
  JpegPicture picture = JpegPicture::Load(colour);
  EXPECT_EQ(picture.header().width, 64);
  EXPECT_EQ(picture.header().height, 48);
  EXPECT_FALSE(picture.header().grey);
  EXPECT_FALSE(picture.header().progressive);
  // Loading alone does not decode.
  EXPECT_FALSE(picture.IsDecoded());
  EXPECT_EQ(ByteVector(picture.bytes().begin(), picture.bytes().end()), colour);

  EXPECT_TRUE(JpegPicture::Load(testing::GreyFrame()).header().grey);
  EXPECT_TRUE(JpegPicture::Load(testing::ColourFrame(64, 48, 0, {.progressive = true}))
                  .header()
                  .progressive);
}

struct RejectCase {
  const char* name;
  ByteVector bytes;
  int code;
};

TEST(JpegPicture, LoadingRejectsBadHeadersWithLibjpegsCode) {
  const ByteVector good = testing::ColourFrame(64, 48);
  // Each of these cases is refused by Load alone, before any decode, including the ones with too
  // many scans for their size.
  const std::vector<RejectCase> cases = {
      {"empty", {}, JERR_INPUT_EMPTY},
      {"not starting with FF D8", {'h', 'e', 'l', 'l', 'o', 0xFF, 0xD9}, JERR_NO_SOI},
      {"only a start marker", {0xFF, 0xD8}, JERR_NO_IMAGE},
      {"CMYK", testing::ColourFrame(32, 32, 0, {.cmyk = true}), JERR_CONVERSION_NOTIMPL},
      {"12-bit", testing::WithPrecision(good, 12), JERR_BAD_PRECISION},
      {"65000 x 65000", testing::WithDimensions(good, 65000, 65000), JERR_IMAGE_TOO_BIG},
      {"bitmap just past 256 MiB", testing::WithDimensions(good, 9700, 9700), JERR_IMAGE_TOO_BIG},
      {"16000 x 16000 grey, progressive, 600 scans",
       testing::WithRepeatedLastScan(
           testing::WithDimensions(
               samplegen::EncodeJpeg(samplegen::TestPatternFrame(32, 32, 0, true),
                                     {.progressive = true}),
               16000, 16000),
           600),
       JERR_BAD_SCAN_SCRIPT},
      {"4000 x 4000 progressive, 200 scans more",
       testing::WithRepeatedLastScan(
           testing::WithDimensions(testing::ColourFrame(32, 32, 0, {.progressive = true}), 4000,
                                   4000),
           200),
       JERR_BAD_SCAN_SCRIPT},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LoadErrorCode(c.bytes), c.code) << c.name;
  }
  try {
    JpegPicture::Load(ByteVector{});
    FAIL() << "an empty frame was loaded";
  } catch (const JpegError& e) {
    // what() reads "JPEG error #" followed by the code.
    EXPECT_EQ(std::string(e.what()), "JPEG error #" + std::to_string(JERR_INPUT_EMPTY));
  }
}

TEST(JpegPicture, ProgressiveFramesOfUsualSizeAndScansLoad) {
  const ByteVector frame =
      testing::WithRepeatedLastScan(testing::ColourFrame(640, 480, 0, {.progressive = true}), 100);
  // 100 repeated scans at 640 x 480 are accepted, unlike the 4000 x 4000 frame with 200 more scans
  // above.
  EXPECT_TRUE(JpegPicture::Load(frame).header().progressive);
}

TEST(JpegPicture, ColourFramesDecodeToTheReferencePixelsEvenWithoutTheirD9) {
  for (const bool progressive : {false, true}) {
    const ByteVector frame = testing::ColourFrame(37, 21, 3, {.progressive = progressive});
    const testing::ReferenceImage reference = testing::ReferenceDecode(frame);
    // Decoding must succeed without the D9 that the scanner drops.
    JpegPicture picture = JpegPicture::Load(WithoutLastByte(frame));
    const DecodedBitmap* bitmap = picture.Bitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->bits_per_pixel, 32) << "BGRX, as the screen takes it";
    // 37 * 4 = 148, so rows of 32-bit pixels carry no padding.
    EXPECT_EQ(bitmap->stride, 37 * 4);
    EXPECT_TRUE(bitmap->palette.empty());
    for (int y = 0; y < 21; ++y) {
      for (int x = 0; x < 37; ++x) {
        const std::uint8_t* bgr = bitmap->Row(y) + x * 4;
        const std::uint8_t* rgb = reference.pixels.data() + (y * 37 + x) * 3;
        // Bytes are stored blue, green, red, so bgr[0] matches the reference's third byte.
        ASSERT_EQ(bgr[0], rgb[2]) << x << "," << y;
        ASSERT_EQ(bgr[1], rgb[1]) << x << "," << y;
        ASSERT_EQ(bgr[2], rgb[0]) << x << "," << y;
      }
    }
    EXPECT_EQ(picture.Bitmap(), bitmap) << "decoded once and kept";
  }
}

TEST(JpegPicture, GreyFramesBecome236DitheredGreys) {
  const ByteVector frame = testing::GreyFrame(64, 48, 5);
  const testing::ReferenceImage reference = testing::ReferenceDecode(frame);
  JpegPicture picture = JpegPicture::Load(WithoutLastByte(frame));
  const DecodedBitmap* bitmap = picture.Bitmap();
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->bits_per_pixel, 8);
  // The 236 entries run from opaque black to opaque white. Each entry is a grey that is lighter
  // than the one before it.
  ASSERT_EQ(bitmap->palette.size(), 236u);
  EXPECT_EQ(bitmap->palette.front(), 0xFF000000u);
  EXPECT_EQ(bitmap->palette.back(), 0xFFFFFFFFu);
  for (std::size_t i = 1; i < bitmap->palette.size(); ++i) {
    const std::uint32_t c = bitmap->palette[i];
    EXPECT_EQ(c & 0xFF, (c >> 8) & 0xFF);
    EXPECT_EQ(c & 0xFF, (c >> 16) & 0xFF);
    EXPECT_GT(c & 0xFF, bitmap->palette[i - 1] & 0xFF);
  }
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      const int shown = static_cast<int>(bitmap->palette[bitmap->Row(y)[x]] & 0xFF);
      // The tolerance of 3 allows for dithering to 236 greys.
      ASSERT_NEAR(shown, reference.pixels[static_cast<std::size_t>(y * 64 + x)], 3)
          << x << "," << y;
    }
  }
}

TEST(JpegPicture, ArithmeticCodedFramesDecode) {
  const ByteVector frame = testing::ColourFrame(32, 32, 0, {.arithmetic = true});
  JpegPicture picture = JpegPicture::Load(frame);
  const DecodedBitmap* bitmap = picture.Bitmap();
  ASSERT_NE(bitmap, nullptr);
  const testing::ReferenceImage reference = testing::ReferenceDecode(frame);
  // Offset 30 * 4 + 2 is the red byte of pixel (30, 10). It is matched against the first, red,
  // byte of the reference pixel.
  EXPECT_EQ(bitmap->Row(10)[30 * 4 + 2], reference.pixels[(10 * 32 + 30) * 3]);
}

TEST(JpegPicture, ADecodeFailureIsReportedOnceAndNeverRetried) {
  const ByteVector frame = testing::FailingProgressiveFrame();

  JpegPicture picture = JpegPicture::Load(frame);
  // The first call throws; later calls return nullptr without decoding again.
  EXPECT_THROW(picture.Bitmap(), JpegError);
  EXPECT_EQ(picture.Bitmap(), nullptr);
  EXPECT_EQ(picture.Bitmap(), nullptr);
}

TEST(JpegPicture, EndlessScansStopWithAJpegError) {
  // Load accepts this frame, and the 5000 scans are refused only while decoding.
  const ByteVector frame =
      testing::WithRepeatedLastScan(testing::ColourFrame(64, 48, 0, {.progressive = true}), 5000);
  JpegPicture picture = JpegPicture::Load(frame);
  try {
    picture.Bitmap();
    FAIL() << "thousands of scans were accepted";
  } catch (const JpegError& e) {
    EXPECT_EQ(e.code(), JERR_BAD_SCAN_SCRIPT);
  }
}

// Whatever the bytes, the answer is a picture or a JpegError.
void ExpectNoCrash(const ByteVector& bytes) {
  try {
    JpegPicture picture = JpegPicture::Load(bytes);
    picture.Bitmap();
  } catch (const JpegError&) {
  }
}

TEST(JpegPicture, FramesCutAnywhereOrFullOfNoiseNeverCrash) {
  for (const ByteVector& frame : {testing::ColourFrame(48, 32, 1), testing::GreyFrame(48, 32, 1),
                                  testing::ColourFrame(48, 32, 1, {.progressive = true})}) {
    // Cuts are taken every three bytes, from 0 bytes up to the whole frame.
    for (std::size_t cut = 0; cut <= frame.size(); cut += 3) {
      ExpectNoCrash(ByteVector(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(cut)));
    }
  }

  // A fixed seed makes the noise the same on every run.
  std::mt19937 random(20261212);
  const ByteVector good = testing::ColourFrame(48, 32, 2);
  for (int round = 0; round < 300; ++round) {
    ByteVector noisy = good;
    for (int k = 0; k < 1 + round % 8; ++k) {
      // Positions start at 2, so the FF D8 start marker survives and the decoder gets past it.
      noisy[2 + random() % (noisy.size() - 2)] = static_cast<std::uint8_t>(random());
    }
    ExpectNoCrash(noisy);
    // Up to 3999 random bytes, given a start marker when there are at least two.
    ByteVector noise(random() % 4000);
    for (auto& b : noise) b = static_cast<std::uint8_t>(random());
    if (noise.size() >= 2) {
      noise[0] = 0xFF;
      noise[1] = 0xD8;
    }
    ExpectNoCrash(noise);
  }
}

}  // namespace
}  // namespace velmora
