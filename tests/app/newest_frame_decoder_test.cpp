// The live decoder: only the newest frame is decoded when frames come faster
// than it decodes, results come in the order the frames came, and a large
// frame is decoded at a fraction of its size for a small view.
#include "app/live/newest_frame_decoder.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QTest>

#include "jpeg_fixtures.h"

namespace velmora {
namespace {

QByteArray Bytes(const testing::ByteVector& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

TEST(NewestFrameDecoder, DecodesOnlyTheNewestWhenFramesComeFasterAndInTheirOrder) {
  const QByteArray large = Bytes(testing::ColourFrame(1280, 960, 0));
  QObject receiver;
  std::vector<std::shared_ptr<const DecodedLiveFrame>> decoded;
  NewestFrameDecoder decoder(receiver, [&](std::shared_ptr<const DecodedLiveFrame> frame) {
    decoded.push_back(std::move(frame));
  });
  constexpr int kFrames = 60;
  for (int i = 0; i < kFrames; ++i) decoder.Submit(large, i, QSize(1280, 960));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !decoded.empty() && decoded.back()->offset == kFrames - 1; }, 20000));
  EXPECT_LT(decoded.size(), std::size_t{kFrames});
  EXPECT_EQ(decoder.Passed() + static_cast<std::int64_t>(decoded.size()), kFrames);
  for (std::size_t i = 1; i < decoded.size(); ++i) {
    EXPECT_LT(decoded[i - 1]->offset, decoded[i]->offset);
  }
  EXPECT_EQ(decoded.back()->bytes, large) << "the frame as it came, with its pixels";
  EXPECT_EQ(decoded.back()->pixels.width, 1280);

  // A quarter of the frame's size is enough for a view of that size; a
  // frame that does not decode gives nothing.
  decoded.clear();
  decoder.Submit(Bytes({0xFF, 0xD8, 0xFF, 0xD9}), 100, QSize(320, 240));
  decoder.Submit(large, 101, QSize(320, 240));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !decoded.empty(); }, 20000));
  QTest::qWait(50);
  ASSERT_EQ(decoded.size(), 1u);
  EXPECT_EQ(decoded[0]->offset, 101);
  EXPECT_EQ(decoded[0]->pixels.width, 320);
  EXPECT_EQ(decoded[0]->pixels.height, 240);
}

}  // namespace
}  // namespace velmora
