#pragma once

#include <QRect>
#include <QSize>
#include <QWidget>
#include <vector>

namespace velmora {

enum Anchor { kAnchorLeft = 1, kAnchorTop = 2, kAnchorRight = 4, kAnchorBottom = 8 };

// Keeps each child at the distance its anchors name from the parent's edges.
// Children the program moves keep their new place: each resize moves them
// by the parent's change in size only.
class AnchorLayout {
 public:
  explicit AnchorLayout(QSize design_size) : parent_size_(design_size) {}

  void Place(QWidget* widget, QRect design_rect, int anchors);
  // Full width, at the bottom edge.
  void AlignBottom(QWidget* widget, int height);

  void Apply(QSize parent_size);

 private:
  struct Entry {
    QWidget* widget;
    int anchors;
    int bottom_height;  // > 0: full width at the bottom edge
  };
  QSize parent_size_;
  std::vector<Entry> entries_;
};

// The one rule for each axis: anchored at both ends the control stretches,
// at the far end only it moves.
QRect AnchoredRect(QRect rect, int anchors, QSize old_parent_size, QSize new_parent_size);

}  // namespace velmora
