// The inputs kept for the player's and the AVI layer's fuzzers, through the
// functions the fuzzers feed: each must pass.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "fuzz_export_targets.h"
#include "jpeg_fixtures.h"
#include "platform/avi_writer.h"

namespace velmora {
namespace {

TEST(FuzzCorpus, EveryKeptPlayerAndWriterInputPasses) {
  const std::vector<std::pair<const char*, std::function<void(const std::uint8_t*, std::size_t)>>>
      targets = {{"player", fuzz::Player}, {"avi_writer", fuzz::AviWriter}};
  for (const auto& [name, run] : targets) {
    int inputs = 0;
    const std::filesystem::path folder =
        std::filesystem::path(VELMORA_SOURCE_DIR) / "fuzz/corpus" / name;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      SCOPED_TRACE(entry.path().string());
      const testing::ByteVector bytes = testing::ReadFile(entry.path().string());
      run(bytes.data(), bytes.size());
      ++inputs;
    }
    EXPECT_GE(inputs, 3) << name;
  }
  EXPECT_EQ(AviWritersOpen(), 0);
}

}  // namespace
}  // namespace velmora
