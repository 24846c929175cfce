#pragma once

namespace velmora {

// The scale a frame is decoded at for a view of the screen: 2, 4 or 8 for
// 1/2, 1/4 or 1/8 of its size in the DCT, the largest whose picture still
// covers the view in both directions; 1, full size, unless the view is at
// most half the frame's size both ways. The view stretches what it gets.
int ScreenScale(int frame_width, int frame_height, int view_width, int view_height);

}  // namespace velmora
