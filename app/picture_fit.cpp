#include "app/picture_fit.h"

#include <algorithm>
#include <cmath>

namespace velmora {

QRect FitPictureArea(int panel_width, int panel_height) {
  // PH * 4 / 3 is never a half, so plain rounding suffices; PW * 3 / 4 may
  // be, and a half rounds up.
  const int wanted_width = static_cast<int>(std::lround(panel_height * 4.0 / 3.0));
  const int wanted_height = (panel_width * 3 + 2) / 4 - 6;
  const int width = std::clamp(wanted_width, 0, std::max(panel_width, 0));
  const int height = std::clamp(wanted_height, 0, std::max(panel_height, 0));
  return QRect((panel_width - width) / 2, (panel_height - height) / 2 + 1, width, height);
}

}  // namespace velmora
