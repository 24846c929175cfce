/*
 * Keeps child widgets placed as their parent resizes. An entry is either anchored to edges or
 * pinned to the bottom at a fixed height across the full width. Apply shifts anchored widgets from
 * their present geometry by the parent's growth since the previous Apply, so every size change
 * must pass through it in turn.
 */
#include "app/widgets/anchor_layout.h"

namespace velmora {
namespace {

// start, length along one axis for a parent grown by `grow`.
std::pair<int, int> Follow(int start, int length, bool near_edge, bool far_edge, int grow) {
  // Example: x=10, width 50, in a parent grown by 20. With both edges anchored the result is x=10,
  // width 70; with only the far edge it is x=30, width 50; otherwise it is unchanged.
  if (near_edge && far_edge) return {start, length + grow};
  if (far_edge) return {start + grow, length};
  return {start, length};
}

}  // namespace

QRect AnchoredRect(QRect rect, int anchors, QSize old_parent_size, QSize new_parent_size) {
  const auto [x, width] =
      Follow(rect.x(), rect.width(), anchors & kAnchorLeft, anchors & kAnchorRight,
             new_parent_size.width() - old_parent_size.width());
  const auto [y, height] =
      Follow(rect.y(), rect.height(), anchors & kAnchorTop, anchors & kAnchorBottom,
             new_parent_size.height() - old_parent_size.height());
  return QRect(x, y, width, height);
}

void AnchorLayout::Place(QWidget* widget, QRect design_rect, int anchors) {
  // A bottom_height of 0 marks an anchored entry; Apply tells the two kinds apart by it.
  entries_.push_back({widget, anchors, 0});
  widget->setGeometry(design_rect);
}

void AnchorLayout::AlignBottom(QWidget* widget, int height) {
  entries_.push_back({widget, 0, height});
  widget->setGeometry(0, parent_size_.height() - height, parent_size_.width(), height);
}

void AnchorLayout::Apply(QSize parent_size) {
  for (const Entry& e : entries_) {
    if (e.bottom_height > 0) {
      e.widget->setGeometry(0, parent_size.height() - e.bottom_height, parent_size.width(),
                            e.bottom_height);
    } else {
      e.widget->setGeometry(
          AnchoredRect(e.widget->geometry(), e.anchors, parent_size_, parent_size));
    }
  }
  // Stored only after every entry is placed, so each one in this pass is measured from the same
  // old size.
  parent_size_ = parent_size;
}

}  // namespace velmora
