#pragma once

#include <cstdint>

#include "platform/avi_writer.h"

namespace velmora::testing {

// A video stream's header as the export fills it: `width` x `height`
// pictures at `rate` frames a second.
inline AviStreamInfo VideoStream(int width, int height, std::int32_t rate) {
  AviStreamInfo info;
  info.type = kStreamTypeVideo;
  info.scale = 1;
  info.rate = rate;
  info.frame_right = width;
  info.frame_bottom = height;
  return info;
}

}  // namespace velmora::testing
