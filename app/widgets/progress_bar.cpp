/*
 * A bare progress bar from 0 to 100, with no text and never focused. While enabled, it passes each
 * mouse press, move and release to the matching callback; an unset callback drops the event.
 */
#include "app/widgets/progress_bar.h"

#include <QMouseEvent>

namespace velmora {

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent) {
  setRange(0, 100);
  setValue(0);
  setTextVisible(false);
  setFocusPolicy(Qt::NoFocus);
}

void ProgressBar::mousePressEvent(QMouseEvent* event) {
  if (isEnabled() && OnMouseDown) OnMouseDown(event);
}

void ProgressBar::mouseMoveEvent(QMouseEvent* event) {
  if (isEnabled() && OnMouseMove) OnMouseMove(event);
}

void ProgressBar::mouseReleaseEvent(QMouseEvent* event) {
  if (isEnabled() && OnMouseUp) OnMouseUp(event);
}

}  // namespace velmora
