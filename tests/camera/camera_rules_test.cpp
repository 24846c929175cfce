// What a camera's session waits for, and how an address is shown and kept:
// never with its login or a token.
#include <gtest/gtest.h>

#include "camera/camera_link.h"
#include "camera/reconnect_rules.h"

namespace velmora {
namespace {

TEST(CameraRules, TheBackOffDoublesToFifteenSecondsAndAStallIsThreeFrames) {
  const std::pair<int, int> delays[] = {{1, 500},  {2, 1000},  {3, 2000},  {4, 4000},
                                        {5, 8000}, {6, 15000}, {40, 15000}};
  for (const auto& [failures, ms] : delays) EXPECT_EQ(ReconnectDelayMs(failures), ms) << failures;
  EXPECT_EQ(StallLimitMs(std::nullopt), 5000);
  EXPECT_EQ(StallLimitMs(33), 5000) << "a fast camera: 5 s";
  EXPECT_EQ(StallLimitMs(4000), 12000) << "a slow one: three of its intervals";
  EXPECT_EQ(StallLimitMs(1 << 30), 10 * 60 * 1000);
}

TEST(CameraRules, AnAddressIsShownAndKeptWithoutItsLogin) {
  struct Case {
    const char* address;
    const char* shown;
    const char* kept;
  };
  const Case cases[] = {
      {"http://127.0.0.1/video.mjpg", "http://127.0.0.1/video.mjpg", "http://127.0.0.1/video.mjpg"},
      {"http://admin:s3cret@127.0.0.1:8080/mjpg", "http://127.0.0.1:8080/mjpg",
       "http://127.0.0.1:8080/mjpg"},
      {"https://[::1]/stream?Token=abc&fps=5", "https://[::1]/stream?Token=***&fps=5",
       "https://[::1]/stream?fps=5"},
      {"http://127.0.0.1/videostream.cgi?user=admin&pwd=x",
       "http://127.0.0.1/videostream.cgi?user=***&pwd=***", "http://127.0.0.1/videostream.cgi"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShownAddress(QUrl(c.address)), c.shown) << c.address;
    EXPECT_EQ(KeptAddress(QUrl(c.address)), c.kept) << c.address;
  }
  for (const char* address : {"http://127.0.0.1/x", "https://127.0.0.1:8443/"}) {
    EXPECT_TRUE(IsCameraAddress(address)) << address;
  }
  for (const char* address : {"rtsp://127.0.0.1/x", "movie.mjpg", "http://", "/tmp/cam.mjpg"}) {
    EXPECT_FALSE(IsCameraAddress(address)) << address;
  }
}

}  // namespace
}  // namespace velmora
