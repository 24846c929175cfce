// What a camera's answer is, from its type and first bytes, and the names
// its recordings get.
#include "camera/stream_start.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

// Copies each char of the text into one byte, so the cases can write their first bytes as string
// literals, the escaped JPEG start among them.
std::vector<std::uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// Each case gives a content type, the first bytes received and the verdict expected. A JPEG start
// wins over an octet-stream or text/plain type, even after leading junk. An HTML type, in any
// case, or a page-like start with an empty type gives a page. A multipart header with no JPEG yet,
// or no bytes at all, stays undecided.
TEST(StreamStart, TheBytesDecideAndTheTypeIsAHint) {
  const std::string jpeg = "\xFF\xD8\xFF\xE0";
  struct Case {
    const char* type;
    std::string first;
    StreamStart start;
  };
  for (const Case& c : {
           Case{"multipart/x-mixed-replace; boundary=--myboundary", "--myboundary\r\n\r\n" + jpeg,
                StreamStart::kFrames},
           Case{"", jpeg, StreamStart::kFrames},
           Case{"application/octet-stream", "junk" + jpeg, StreamStart::kFrames},
           Case{"text/plain", jpeg, StreamStart::kFrames},
           Case{"text/html; charset=utf-8", "<html><body>Login</body></html>", StreamStart::kPage},
           Case{"", "\r\n  <!DOCTYPE html>", StreamStart::kPage},
           Case{"TEXT/HTML", "Unauthorized", StreamStart::kPage},
           Case{"multipart/x-mixed-replace", "--b\r\nContent-Type: image/jpeg\r\n",
                StreamStart::kUndecided},
           Case{"image/jpeg", "", StreamStart::kUndecided},
       }) {
    SCOPED_TRACE(std::string(c.type) + " / " + c.first);
    EXPECT_EQ(StartOfStream(c.type, Bytes(c.first)), c.start);
  }
}

// Each challenge header maps to the name shown when the login can't be answered, or to nullopt
// when it can. Basic, Digest with MD5, MD5-sess or no algorithm, a lowercase scheme and an empty
// header count as answerable; SHA-256, SHA-512-256 and Bearer are named.
TEST(StreamStart, ALoginThatCannotBeAnsweredIsNamed) {
  struct Case {
    const char* header;
    std::optional<std::string> named;
  };
  for (const Case& c : {
           Case{"Basic realm=\"camera\"", std::nullopt},
           Case{"Digest realm=\"cam\", qop=\"auth\", nonce=\"n\", algorithm=md5", std::nullopt},
           Case{"Digest realm=\"cam\", algorithm=\"MD5-sess\", nonce=\"n\"", std::nullopt},
           Case{"digest realm=\"cam\", nonce=\"n\"", std::nullopt},
           Case{"Digest realm=\"cam\", algorithm=SHA-256, nonce=\"n\"", "Digest algorithm=SHA-256"},
           Case{"Digest realm=\"cam\", algorithm=\"SHA-512-256\"", "Digest algorithm=SHA-512-256"},
           Case{"Bearer realm=\"api\"", "Bearer"},
           Case{"", std::nullopt},
       }) {
    SCOPED_TRACE(c.header);
    EXPECT_EQ(UnanswerableLogin(c.header), c.named);
  }
}

TEST(StreamStart, ARecordingIsNamedAfterItsCameraAndItsStart) {
  std::tm when{};
  // tm_year counts from 1900 and tm_mon from 0, so a month of 11 comes out as 12 in the name.
  when.tm_year = 2026 - 1900;
  when.tm_mon = 11;
  when.tm_mday = 3;
  when.tm_hour = 7;
  when.tm_min = 5;
  when.tm_sec = 9;
  EXPECT_EQ(RecordingName("cam1.local", when), "cam1.local-2026-12-03_07-05-09.mjpg");
  // Colons in a host, as in an IPv6 address, become underscores, and an empty host falls back to
  // "camera".
  EXPECT_EQ(RecordingName("fe80::1", when), "fe80__1-2026-12-03_07-05-09.mjpg");
  EXPECT_EQ(RecordingName("", when), "camera-2026-12-03_07-05-09.mjpg");
}

}  // namespace
}  // namespace velmora
