#pragma once

#include <QRect>
#include <QSize>
#include <QWidget>
#include <vector>

namespace velmora {

enum Anchor { kAnchorLeft = 1, kAnchorTop = 2, kAnchorRight = 4, kAnchorBottom = 8 };

// Keeps each child at the distance its anchors name from the parent's edges,
// as designed for a parent of design_size.
class AnchorLayout {
 public:
  explicit AnchorLayout(QSize design_size) : design_size_(design_size) {}

  void Place(QWidget* widget, QRect design_rect, int anchors);
  // Full width, at the bottom edge.
  void AlignBottom(QWidget* widget, int height);

  void Apply(QSize parent_size) const;

 private:
  struct Entry {
    QWidget* widget;
    QRect rect;
    int anchors;
    bool bottom_aligned;
  };
  QSize design_size_;
  std::vector<Entry> entries_;
};

// The one rule for each axis: anchored at both ends the control stretches,
// at the far end only it moves.
QRect AnchoredRect(QRect design_rect, int anchors, QSize design_size, QSize parent_size);

}  // namespace velmora
