// Every input a fuzzer once failed on, and a few made by hand, through the
// functions the fuzzers feed: each must pass.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "fuzz_camera_targets.h"
#include "fuzz_targets.h"
#include "jpeg_fixtures.h"

namespace velmora {
namespace {

TEST(FuzzRegressions, EveryKeptInputPasses) {
  const std::vector<std::pair<const char*, std::function<void(const std::uint8_t*, std::size_t)>>>
      targets = {{"scanner", fuzz::Scanner},
                 {"picture", fuzz::Picture},
                 {"scaled_decode", fuzz::ScaledDecode},
                 {"profile", fuzz::Profile},
                 {"hive", fuzz::Hive},
                 {"frame_finder", fuzz::FrameFinder}};
  int inputs = 0;
  for (const auto& [name, run] : targets) {
    const std::filesystem::path folder =
        std::filesystem::path(VELMORA_SOURCE_DIR) / "tests/fuzz_regressions" / name;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      SCOPED_TRACE(entry.path().string());
      const testing::ByteVector bytes = testing::ReadFile(entry.path().string());
      run(bytes.data(), bytes.size());
      ++inputs;
    }
  }
  EXPECT_GE(inputs, 4);
}

}  // namespace
}  // namespace velmora
