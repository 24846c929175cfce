#pragma once

#include <QWidget>

namespace velmora {

// For the start benchmark, which times a real process up to its first
// frame on screen: when VELMORA_FIRST_PAINT_FD names an open descriptor, one
// byte is written to it once the picture view has painted, and nothing
// else changes. Without it, this does nothing.
void ReportFirstPaint(QWidget& window);

}  // namespace velmora
