#pragma once

#include "jpeg_encoder.h"

namespace velmora::samplegen {

// Frame `index` of a moving test pattern: colour bars, a gradient, a box
// that sweeps across, and the frame number in large digits, so that a
// person can tell frames apart when stepping.
RgbImage TestPatternFrame(int width, int height, int index, bool grey);

}  // namespace velmora::samplegen
