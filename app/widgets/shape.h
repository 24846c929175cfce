#pragma once

#include <QColor>
#include <QWidget>

namespace velmora {

// A small filled circle: the export range markers on the progress bar.
class Shape : public QWidget {
 public:
  Shape(QWidget* parent, QColor fill);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor fill_;
};

}  // namespace velmora
