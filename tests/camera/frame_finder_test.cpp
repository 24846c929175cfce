// The frame finder against what cameras send: every wrapping of the frames
// found in the field, fed whole and in pieces, gives every frame byte for
// byte and nothing else.
#include "camera/frame_finder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "camera_wrappings.h"
#include "jpeg_fixtures.h"

namespace velmora {
namespace {

using testing::ByteVector;
using testing::Cat;
using testing::Text;

TEST(FrameFinder, EveryWrappingGivesEveryFrameByteForByteFedWholeOrInPieces) {
  const std::vector<ByteVector> frames = testing::CameraFrames();
  for (testing::CameraWrapping stream : testing::CameraWrappings()) {
    stream.chunked = false;  // Qt takes the chunks off before the finder
    const ByteVector sent = testing::WrappedBody(stream, frames);
    for (const std::size_t piece :
         {sent.size(), std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
      SCOPED_TRACE(std::string(stream.what) + ", in pieces of " + std::to_string(piece));
      FrameFinder finder;
      std::vector<ByteVector> found;
      for (std::size_t at = 0; at < sent.size(); at += piece) {
        const std::size_t length = std::min(piece, sent.size() - at);
        for (ByteVector& frame : finder.Feed({sent.data() + at, length})) {
          found.push_back(std::move(frame));
        }
      }
      EXPECT_EQ(found, frames);
      EXPECT_EQ(finder.Skipped(), 0);
    }
  }
}

TEST(FrameFinder, AFrameTooLargeOrNeverEndedIsSkippedAndTheNextIsFound) {
  const ByteVector small = testing::ColourFrame(16, 16, 0);
  const ByteVector large = testing::ColourFrame(320, 240, 1);
  ASSERT_LT(small.size(), 2000u);
  ASSERT_GT(large.size(), 2000u);
  // A frame that never ends: a start, a segment, and data with no end.
  ByteVector endless{0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02};
  endless.resize(endless.size() + 5000, 0x55);
  for (const ByteVector& wrong : {large, endless}) {
    FrameFinder finder(2000);
    std::vector<ByteVector> found;
    const ByteVector sent = Cat({small, wrong, small});
    for (std::size_t at = 0; at < sent.size(); at += 100) {
      for (ByteVector& frame :
           finder.Feed({sent.data() + at, std::min<std::size_t>(100, sent.size() - at)})) {
        found.push_back(std::move(frame));
      }
    }
    EXPECT_EQ(found, (std::vector<ByteVector>{small, small}));
    EXPECT_EQ(finder.Skipped(), 1);
  }
}

TEST(FrameFinder, WhatHoldsNoFrameGivesNone) {
  FrameFinder finder;
  const ByteVector page = Text("<html><body>401 Unauthorized</body></html>\r\n");
  EXPECT_TRUE(finder.Feed(page).empty());
  EXPECT_EQ(finder.DroppedBytes(), static_cast<std::int64_t>(page.size()));
  // Bytes that begin like a JPEG and go on as none.
  EXPECT_TRUE(finder.Feed(ByteVector{0xFF, 0xD8, 0x41, 0x42, 0xFF, 0xD8, 0xFF, 0x00}).empty());
  EXPECT_EQ(finder.Skipped(), 0) << "no frame was begun";
}

}  // namespace
}  // namespace velmora
