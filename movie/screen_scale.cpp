/*
 * Tries 8, 4, then 2 and returns the first that fits; otherwise 1.
 */
#include "movie/screen_scale.h"

#include <cstdint>
#include <initializer_list>

namespace velmora {

int ScreenScale(int frame_width, int frame_height, int view_width, int view_height) {
  if (view_width <= 0 || view_height <= 0) return 1;
  for (const int scale : {8, 4, 2}) {
    // Widened so that a large view times 8 cannot overflow int.
    if (std::int64_t{view_width} * scale <= frame_width &&
        std::int64_t{view_height} * scale <= frame_height) {
      return scale;
    }
  }
  return 1;
}

}  // namespace velmora
