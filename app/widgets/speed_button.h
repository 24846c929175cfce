#pragma once

#include <QToolButton>
#include <functional>

namespace velmora {

// A button that never takes the keyboard focus. Press and release are
// reported for every mouse button, release before the click it may cause.
class SpeedButton : public QToolButton {
 public:
  explicit SpeedButton(QWidget* parent);

  std::function<void(QMouseEvent*)> OnMouseDown;
  std::function<void(QMouseEvent*)> OnMouseUp;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace velmora
