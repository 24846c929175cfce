// Kept out of the default run (label "long"): it writes 2.3 GB.
#include <gtest/gtest.h>

#include <fstream>

#include "export_fixture.h"

namespace velmora {
namespace {

using testing::ByteVector;

class LargeExportTest : public testing::ExportTest {
 protected:
  void SetUp() override {}
};

TEST_F(LargeExportTest, AFilePastTwoGigabytesStaysReadable) {
  std::vector<ByteVector> distinct;
  for (int i = 0; i < 6; ++i) {
    distinct.push_back(testing::PaddedToSize(testing::ColourFrame(1280, 720, i), kFrameLength));
  }
  std::vector<ByteVector> frames;
  for (int i = 0; i < 840; ++i) frames.push_back(distinct[static_cast<std::size_t>(i % 6)]);
  OpenWindow(frames);
  Action("compressionOptionsAction").trigger();
  MarkEndAtTheEnd();
  const int expected = FramesByTheLoopBound();
  const std::string path = Export("large.avi");
  EXPECT_EQ(dialogs_.messages.back().text, "The AVI Export " + testing::Q(path) + " is complete.");
  EXPECT_GT(std::filesystem::file_size(path), std::uintmax_t{2} << 30);

  const auto probed = testing::Probe(path);
  ASSERT_TRUE(probed);
  EXPECT_EQ(testing::FramesRead(*probed), expected);
  EXPECT_EQ(probed->at("width"), "1280");

  // Past 1 GB the file goes on in OpenDML's extended parts.
  std::ifstream in(path, std::ios::binary);
  in.seekg(std::int64_t{1} << 30);
  std::string tail((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(tail.find("AVIX"), std::string::npos);

  // The last frame decodes to the movie's frame it was taken from.
  const auto last =
      testing::Output("ffmpeg -v error -ss " + std::to_string(expected - 1) + " -i " +
                      testing::Quoted(path) + " -frames:v 1 -f rawvideo -pix_fmt bgr24 -");
  ASSERT_TRUE(last);
  const ByteVector got(last->begin(), last->end());
  EXPECT_TRUE(got == ReferenceBgr(expected)) << "frame " << expected;
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace velmora
