#pragma once

#include <QObject>
#include <cstdint>

namespace velmora {

// The stretch of the movie an export writes, as the two markers above the
// progress bar show it, and the selection of the last export. The markers
// hold places in the window, not offsets: the range starts where the movie
// stands when the export starts, and ends at an offset the end-marker press
// sets. The markers never follow the bar when the window is resized.
class ExportRange : public QObject {
  Q_OBJECT

 public:
  // Where the markers stand in the window before anything moves them.
  static constexpr int kDesignLeft = 5;

  struct Marker {
    int left = kDesignLeft;
    bool visible = false;
  };
  // What an export started with, for "Restore last selection markers".
  struct Selection {
    int start_left = 0;
    int end_left = 0;
    std::int64_t start_pos = 0;
    std::int64_t end_pos = 0;
    int progress = 0;
  };

  const Marker& start() const { return start_; }
  const Marker& end() const { return end_; }
  // The offset the range ends at; kept whatever else happens to the markers.
  std::int64_t end_pos() const { return end_pos_; }
  const Selection& last() const { return last_; }

  // A plain press or a drag on the bar at `x`: the start marker follows the
  // pointer, wherever it is, and keeps its visibility.
  void FollowPointer(int x);

  // The end-marker press at `x` on a bar `width` wide: the end lies on the
  // whole percent of the movie nearest the press, halves to even. False
  // when it lies before `current_pos`: the end offset is kept all the same,
  // and the markers stay as they were.
  bool PlaceEnd(int x, int width, std::int64_t movie_size, std::int64_t current_pos);
  // Whether a shown range runs backwards: a start moved past its end.
  bool Reversed(std::int64_t current_pos) const;

  // Both markers hidden, at the window's left edge.
  void Clear();
  // Both markers hidden where they stand: an export has ended.
  void Hide();

  bool CanRestore() const { return last_.start_pos != 0 && last_.end_pos != 0; }
  // The markers and the end of the last selection, shown again; the movie's
  // place is the caller's to restore.
  void Restore();
  void SaveLastSelection(std::int64_t current_pos, int bar_position);

 signals:
  void markersChanged();

 private:
  Marker start_;
  Marker end_;
  std::int64_t end_pos_ = 0;
  Selection last_;
};

}  // namespace velmora
