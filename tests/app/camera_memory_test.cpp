// The cameras' own file: what it keeps, read back as written, and what it
// drops.
#include <gtest/gtest.h>

#include "app/camera_memory.h"

namespace velmora {
namespace {

TEST(CameraMemory, ReadsBackWhatItWritesAndKeepsTheNewestAddressesFirst) {
  CameraMemory memory;
  memory.recording_folder = "/home/me/Videos";
  memory.trusted["https://127.0.0.1:8443/v"] = "AB:CD:EF";
  // Two more addresses than the list keeps, so the two oldest fall off.
  for (int i = 0; i < CameraMemory::kRecentCount + 2; ++i) {
    RememberCamera(memory, QString("http://127.0.0.1:%1/v").arg(8000 + i));
  }
  // An address already in the list moves to the front instead of appearing twice.
  RememberCamera(memory, "http://127.0.0.1:8003/v");
  ASSERT_EQ(memory.recent.size(), CameraMemory::kRecentCount);
  EXPECT_EQ(memory.recent.front(), "http://127.0.0.1:8003/v") << "once, first";
  EXPECT_EQ(memory.recent.count("http://127.0.0.1:8003/v"), 1);

  const CameraMemory read = ParseCameraMemory(FormatCameraMemory(memory));
  EXPECT_EQ(read.recent, memory.recent);
  EXPECT_EQ(read.trusted, memory.trusted);
  EXPECT_EQ(read.recording_folder, memory.recording_folder);
  // Nothing set the cap, so it reads back as the default.
  EXPECT_EQ(read.spool_cap, CameraMemory::kDefaultSpoolCap);

  const CameraMemory odd =
      ParseCameraMemory("spool-cap-mib=64\nnonsense\ncamera=\ntrust=nospace\nspool-cap-mib=-3\n");
  EXPECT_EQ(odd.spool_cap, std::int64_t{64} << 20) << "a cap that is no size is ignored";
  EXPECT_TRUE(odd.recent.isEmpty());
  EXPECT_TRUE(odd.trusted.empty());
  // The cameras' file sits beside the settings file and takes its name with -cameras before the
  // extension.
  EXPECT_EQ(CameraMemoryFile("/c/Ostrevane/Settings/Velmorascope.ini"),
            "/c/Ostrevane/Settings/Velmorascope-cameras.ini");
}

}  // namespace
}  // namespace velmora
