#pragma once

#include <QObject>

namespace velmora {

// The stretch of the movie an export writes, as the two markers above the
// progress bar show it. The markers hold positions in the window, not
// offsets: the start of the range is where the movie stands when the
// export starts.
class ExportRange : public QObject {
  Q_OBJECT

 public:
  // Where the markers stand in the window before anything moves them.
  static constexpr int kDesignLeft = 5;

  struct Marker {
    int left = kDesignLeft;
    bool visible = false;
  };

  const Marker& start() const { return start_; }
  const Marker& end() const { return end_; }

  // A plain press or a drag on the bar at `x`: the start marker follows the
  // pointer, wherever it is, and keeps its visibility.
  void FollowPointer(int x);

 signals:
  void markersChanged();

 private:
  Marker start_;
  Marker end_;
};

}  // namespace velmora
