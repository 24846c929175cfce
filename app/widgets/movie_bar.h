#pragma once

#include <QProgressBar>

#include "export/export_range.h"

namespace velmora {

class Shape;

// A place on the bar: x pixels along a bar `width` pixels wide, kept whole
// so that the whole percentages it stands for round as the movie expects.
struct BarPlace {
  int x = 0;
  int width = 0;
};

// The movie's progress bar, 0 to 100, with the export markers above it.
// A plain press or a drag asks for a seek, any other press for the end
// marker; it decides nothing itself. While a button is held the bar keeps
// the mouse, so a drag may ask for places beyond either end.
class MovieBar : public QProgressBar {
  Q_OBJECT

 public:
  // The markers are made beside the bar, on `parent`, where the bar's
  // owner lays them out.
  explicit MovieBar(QWidget* parent);

  Shape* start_marker() const { return start_marker_; }
  Shape* end_marker() const { return end_marker_; }
  void ShowMarkers(const ExportRange::Marker& start, const ExportRange::Marker& end);

 signals:
  void seekRequested(velmora::BarPlace place);
  void endMarkerRequested(velmora::BarPlace place);
  // The button is let go: the end of a press or a drag.
  void released();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  BarPlace PlaceOf(const QMouseEvent& event) const;

  Shape* end_marker_ = nullptr;
  Shape* start_marker_ = nullptr;
};

}  // namespace velmora
