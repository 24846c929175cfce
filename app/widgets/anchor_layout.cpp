#include "app/widgets/anchor_layout.h"

namespace velmora {
namespace {

// start, length along one axis for a parent grown by `grow`.
std::pair<int, int> Follow(int start, int length, bool near_edge, bool far_edge, int grow) {
  if (near_edge && far_edge) return {start, length + grow};
  if (far_edge) return {start + grow, length};
  return {start, length};
}

}  // namespace

QRect AnchoredRect(QRect design_rect, int anchors, QSize design_size, QSize parent_size) {
  const auto [x, width] = Follow(design_rect.x(), design_rect.width(), anchors & kAnchorLeft,
                                 anchors & kAnchorRight, parent_size.width() - design_size.width());
  const auto [y, height] =
      Follow(design_rect.y(), design_rect.height(), anchors & kAnchorTop, anchors & kAnchorBottom,
             parent_size.height() - design_size.height());
  return QRect(x, y, width, height);
}

void AnchorLayout::Place(QWidget* widget, QRect design_rect, int anchors) {
  entries_.push_back({widget, design_rect, anchors, false});
  widget->setGeometry(design_rect);
}

void AnchorLayout::AlignBottom(QWidget* widget, int height) {
  entries_.push_back({widget, QRect(0, 0, 0, height), 0, true});
}

void AnchorLayout::Apply(QSize parent_size) const {
  for (const Entry& e : entries_) {
    if (e.bottom_aligned) {
      e.widget->setGeometry(0, parent_size.height() - e.rect.height(), parent_size.width(),
                            e.rect.height());
    } else {
      e.widget->setGeometry(AnchoredRect(e.rect, e.anchors, design_size_, parent_size));
    }
  }
}

}  // namespace velmora
