/*
 * Turns presses, drags and releases on the progress bar into seek, end-marker and release signals.
 * Each signal carries a BarPlace of the pointer's whole x and the bar's width. The two markers are
 * Shape widgets on the bar's parent, made hidden at the design left. Only ShowMarkers moves or
 * shows them afterwards, always at the same height.
 */
#include "app/widgets/movie_bar.h"

#include <QMouseEvent>

#include "app/widgets/shape.h"

namespace velmora {
namespace {

constexpr int kMarkerTop = 352;

}  // namespace

MovieBar::MovieBar(QWidget* parent) : QProgressBar(parent) {
  // The start marker is drawn above the end marker.
  end_marker_ = new Shape(parent, Qt::red);
  end_marker_->setObjectName("endMarker");
  start_marker_ = new Shape(parent, QColor(0, 128, 0));
  start_marker_->setObjectName("startMarker");
  for (Shape* marker : {end_marker_, start_marker_}) {
    // The markers are 6 by 6 pixels in the parent's coordinates, so they sit beside the bar, not
    // inside it.
    marker->setGeometry(ExportRange::kDesignLeft, kMarkerTop, 6, 6);
    marker->hide();
  }
  setObjectName("progressBar");
  setRange(0, 100);
  setValue(0);
  setTextVisible(false);
  setFocusPolicy(Qt::NoFocus);
}

void MovieBar::ShowMarkers(const ExportRange::Marker& start, const ExportRange::Marker& end) {
  start_marker_->move(start.left, kMarkerTop);
  start_marker_->setVisible(start.visible);
  end_marker_->move(end.left, kMarkerTop);
  end_marker_->setVisible(end.visible);
}

BarPlace MovieBar::PlaceOf(const QMouseEvent& event) const {
  // The float position is rounded: x 120.6 on a bar 300 wide gives {121, 300}.
  return {qRound(event.position().x()), width()};
}

// Left or middle, neither Shift nor Ctrl (Alt plays no part): a seek; any
// other press: the end marker.
void MovieBar::mousePressEvent(QMouseEvent* event) {
  // A disabled bar drops presses without any signal.
  if (!isEnabled()) return;
  const bool plain = (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton) &&
                     !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
  if (plain) {
    emit seekRequested(PlaceOf(*event));
  } else {
    emit endMarkerRequested(PlaceOf(*event));
  }
}

void MovieBar::mouseMoveEvent(QMouseEvent* event) {
  // Only a held left button drags. A middle press seeks once, but its moves ask for nothing.
  if (isEnabled() && (event->buttons() & Qt::LeftButton)) emit seekRequested(PlaceOf(*event));
}

void MovieBar::mouseReleaseEvent(QMouseEvent*) {
  if (isEnabled()) emit released();
}

}  // namespace velmora
