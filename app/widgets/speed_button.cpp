/*
 * A tool button that never takes focus. While enabled, it calls OnMouseDown and OnMouseUp for any
 * mouse button. Each callback runs before QToolButton's own handling, so the release callback
 * comes before any clicked signal.
 */
#include "app/widgets/speed_button.h"

#include <QMouseEvent>

namespace velmora {

SpeedButton::SpeedButton(QWidget* parent) : QToolButton(parent) {
  setFocusPolicy(Qt::NoFocus);
  setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void SpeedButton::mousePressEvent(QMouseEvent* event) {
  if (isEnabled() && OnMouseDown) OnMouseDown(event);
  // Only the left button reaches QToolButton, so only it can press the button down and click.
  // Other buttons just feed the callbacks.
  if (event->button() == Qt::LeftButton) {
    QToolButton::mousePressEvent(event);
  } else {
    event->accept();  // keep the mouse, so that the release comes back here
  }
}

void SpeedButton::mouseReleaseEvent(QMouseEvent* event) {
  if (isEnabled() && OnMouseUp) OnMouseUp(event);
  QToolButton::mouseReleaseEvent(event);
}

}  // namespace velmora
