// The frame finder against what cameras send: every wrapping of the frames
// found in the field, fed whole and in pieces, gives every frame byte for
// byte and nothing else.
#include "camera/frame_finder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "jpeg_fixtures.h"

namespace velmora {
namespace {

using testing::ByteVector;

ByteVector Text(const std::string& text) {
  return {text.begin(), text.end()};
}

ByteVector Cat(std::initializer_list<ByteVector> parts) {
  return testing::Join(std::vector<ByteVector>(parts));
}

// The frames a camera encoded: baseline, progressive (several scans), with
// an EXIF thumbnail whose own FF D9 must not end the frame, and grey.
std::vector<ByteVector> CameraFrames() {
  samplegen::EncodeOptions progressive;
  progressive.progressive = true;
  return {testing::ColourFrame(64, 48, 0), testing::ColourFrame(64, 48, 1, progressive),
          testing::WithThumbnail(testing::ColourFrame(64, 48, 2), testing::GreyFrame(16, 16)),
          testing::GreyFrame(32, 24, 3)};
}

// A part of a multipart stream, its header lines as given.
using PartWriter = std::function<ByteVector(const ByteVector& frame, std::size_t index)>;

struct StreamCase {
  const char* what;
  PartWriter part;
};

std::string Length(std::size_t length) {
  return std::to_string(length);
}

std::vector<StreamCase> Streams() {
  const auto crlf = [](const std::string& headers) {
    return [headers](const ByteVector& frame, std::size_t) {
      return Cat({Text("--myboundary\r\n" + headers + "\r\n"), frame, Text("\r\n")});
    };
  };
  return {
      {"the boundary with its dashes and a length",
       [](const ByteVector& frame, std::size_t) {
         return Cat({Text("--myboundary\r\nContent-Type: image/jpeg\r\nContent-Length: " +
                          Length(frame.size()) + "\r\n\r\n"),
                     frame, Text("\r\n")});
       }},
      {"no length", crlf("Content-Type: image/jpeg\r\n")},
      {"a length too large",
       [](const ByteVector& frame, std::size_t) {
         return Cat({Text("--b\r\nContent-Length: " + Length(frame.size() + 500) + "\r\n\r\n"),
                     frame, Text("\r\n")});
       }},
      {"a length too small",
       [](const ByteVector& frame, std::size_t) {
         return Cat({Text("--b\r\nContent-Length: " + Length(frame.size() / 2) + "\r\n\r\n"), frame,
                     Text("\r\n")});
       }},
      {"padded values, headers in any case",
       [](const ByteVector& frame, std::size_t) {
         return Cat({Text("--b\r\ncontent-type:   image/jpeg\r\nCONTENT-LENGTH:     " +
                          Length(frame.size()) + "\r\n\r\n"),
                     frame, Text("\r\n")});
       }},
      {"LF-only lines",
       [](const ByteVector& frame, std::size_t) {
         return Cat({Text("--b\nContent-Type: image/jpeg\n\n"), frame, Text("\n")});
       }},
      {"no line ending before the next boundary",
       [](const ByteVector& frame, std::size_t) {
         return Cat({Text("--b\r\n\r\n"), frame});
       }},
      {"extra line endings and part headers",
       [](const ByteVector& frame, std::size_t index) {
         return Cat({Text("\r\n\r\n--b\r\nX-Timestamp: " + Length(index) +
                          "\r\nContent-Type: image/jpeg\r\n\r\n"),
                     frame, Text("\r\n\r\n\r\n")});
       }},
      {"a boundary unlike the header's",
       [](const ByteVector& frame, std::size_t) {
         return Cat({Text("--ThisRandomString\r\nContent-Type: image/jpeg\r\n\r\n"), frame});
       }},
      {"raw JPEGs back to back", [](const ByteVector& frame, std::size_t) { return frame; }},
      {"junk before each start of image",
       [](const ByteVector& frame, std::size_t index) {
         return Cat(
             {Text("--b\r\n\r\n"), ByteVector(index + 3, 0x00), ByteVector{0xFF, 0xFF}, frame});
       }},
      {"parts that are no image between the frames",
       [](const ByteVector& frame, std::size_t index) {
         // Sound and text, with the bytes that begin a JPEG inside them.
         const ByteVector sound{0x12, 0xFF, 0xD8, 0x00, 0x7F, 0xFF, 0xD8, 0xFF, 0x00, 0xFF, 0xD9};
         return Cat({Text("--b\r\nContent-Type: audio/basic\r\n\r\n"), sound,
                     Text("\r\n--b\r\nContent-Type: text/plain\r\n\r\nframe " + Length(index) +
                          "\r\n--b\r\nContent-Type: image/jpeg\r\n\r\n"),
                     frame});
       }},
      {"no boundary before the first part",
       [](const ByteVector& frame, std::size_t index) {
         return index == 0 ? Cat({Text("Content-Type: image/jpeg\r\n\r\n"), frame})
                           : Cat({Text("\r\n--b\r\nContent-Type: image/jpeg\r\n\r\n"), frame});
       }},
  };
}

TEST(FrameFinder, EveryWrappingGivesEveryFrameByteForByteFedWholeOrInPieces) {
  const std::vector<ByteVector> frames = CameraFrames();
  for (const StreamCase& stream : Streams()) {
    ByteVector sent;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      const ByteVector part = stream.part(frames[i], i);
      sent.insert(sent.end(), part.begin(), part.end());
    }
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
