/*
 * libFuzzer entry point: every input goes to the frame finder check.
 */
#include "fuzz_camera_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velmora::fuzz::FrameFinder(data, size);
  return 0;
}
