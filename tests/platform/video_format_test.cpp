// The video codecs' table: what the quality slider gives each encoder.
#include "platform/video_format.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Quality is clamped before it is mapped: for H.264, -5 gives the same 51 as 0, and 500 gives the
// same 10 as 100. WebP takes the quality as it is.
TEST(VideoFormat, QualityMapsToEachEncodersOwnSettingWithItsDefaultAt75) {
  struct Case {
    VideoCodec codec;
    int quality;
    int setting;
  };
  for (const Case& c : {Case{VideoCodec::kH264, 75, 23}, Case{VideoCodec::kH264, 100, 10},
                        Case{VideoCodec::kH264, 0, 51}, Case{VideoCodec::kH264, 90, 15},
                        Case{VideoCodec::kVp9, 75, 31}, Case{VideoCodec::kVp9, 0, 63},
                        Case{VideoCodec::kAv1, 75, 35}, Case{VideoCodec::kAv1, 100, 15},
                        Case{VideoCodec::kWebp, 75, 75}, Case{VideoCodec::kWebp, 100, 100},
                        Case{VideoCodec::kWebp, 30, 30}, Case{VideoCodec::kH264, -5, 51},
                        Case{VideoCodec::kH264, 500, 10}}) {
    // The trace names the codec by its word and gives the quality, so a failing case can be
    // identified.
    SCOPED_TRACE(std::string(VideoCodecOf(c.codec).word) + " at " + std::to_string(c.quality));
    EXPECT_EQ(EncoderSetting(c.codec, c.quality), c.setting);
  }
  // For every codec, its word maps back to the codec, and the setting moves one way only as
  // quality rises from 0 to 100.
  for (const VideoCodecInfo& info : VideoCodecs()) {
    EXPECT_EQ(VideoCodecNamed(info.word), info.codec);
    for (int q = 1; q <= 100; ++q) {
      // A higher quality never gives a worse setting.
      const bool falls = info.best < info.worst;
      EXPECT_TRUE(falls ? EncoderSetting(info.codec, q) <= EncoderSetting(info.codec, q - 1)
                        : EncoderSetting(info.codec, q) >= EncoderSetting(info.codec, q - 1))
          << info.word << " at " << q;
    }
  }
  // A word that names no codec in the table gives an empty result.
  EXPECT_FALSE(VideoCodecNamed("h265"));
}

}  // namespace
}  // namespace velmora
