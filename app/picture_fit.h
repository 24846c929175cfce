#pragma once

#include <QRect>

namespace velmora {

// Where the picture goes in a panel of panel_width x panel_height: close to
// 4:3, as large as the panel allows, centred. The width follows the panel's
// height and the height its width; the panel's size cuts whichever is too
// large.
QRect FitPictureArea(int panel_width, int panel_height);

}  // namespace velmora
