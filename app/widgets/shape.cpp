/*
 * Paints a black-edged circle filled with its colour over its whole rectangle. Mouse events pass
 * through it to whatever lies below.
 */
#include "app/widgets/shape.h"

#include <QPainter>

namespace velmora {

Shape::Shape(QWidget* parent, QColor fill) : QWidget(parent), fill_(fill) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Shape::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::black);
  painter.setBrush(fill_);
  // The half-pixel inset keeps the one-pixel black pen inside the widget, so its edges are not
  // clipped.
  painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace velmora
