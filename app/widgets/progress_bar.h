#pragma once

#include <QProgressBar>
#include <functional>

namespace velmora {

// The movie's progress bar, 0 to 100, whose mouse events seek and set the
// export markers. While a button is held the bar keeps the mouse, so moves
// may report X beyond either end.
class ProgressBar : public QProgressBar {
 public:
  explicit ProgressBar(QWidget* parent);

  std::function<void(QMouseEvent*)> OnMouseDown;
  std::function<void(QMouseEvent*)> OnMouseMove;
  std::function<void(QMouseEvent*)> OnMouseUp;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace velmora
