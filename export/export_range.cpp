/*
 * Moves, hides and restores the two export markers, emitting markersChanged after each change so
 * the window can repaint them. Marker places are window x values plus 3. The range's end is kept
 * as a movie offset worked out from the press on the bar. SaveLastSelection records both, for
 * Restore to bring back.
 */
#include "export/export_range.h"

#include "movie/navigation.h"

namespace velmora {

void ExportRange::FollowPointer(int x) {
  start_.left = x + 3;
  emit markersChanged();
}

bool ExportRange::PlaceEnd(int x, int width, std::int64_t movie_size, std::int64_t current_pos) {
  end_pos_ = OffsetAtBarPosition(BarPositionAt(x, width), movie_size);
  // end_pos_ is already overwritten here, so a refused end still changes the end offset while
  // markers and visibility stay as they were.
  if (end_pos_ < current_pos) return false;
  end_.left = x + 3;
  start_.visible = true;
  end_.visible = true;
  emit markersChanged();
  return true;
}

bool ExportRange::Reversed(std::int64_t current_pos) const {
  return end_.visible && end_pos_ < current_pos;
}

void ExportRange::Clear() {
  start_ = Marker{0, false};
  end_ = Marker{0, false};
  emit markersChanged();
}

void ExportRange::Hide() {
  end_.visible = false;
  start_.visible = false;
  emit markersChanged();
}

void ExportRange::Restore() {
  start_.left = last_.start_left;
  end_.left = last_.end_left;
  end_pos_ = last_.end_pos;
  start_.visible = true;
  end_.visible = true;
  emit markersChanged();
}

void ExportRange::SaveLastSelection(std::int64_t current_pos, int bar_position) {
  // The current movie position becomes start_pos; if it or end_pos_ is zero, CanRestore stays
  // false.
  last_ = Selection{start_.left, end_.left, current_pos, end_pos_, bar_position};
}

}  // namespace velmora
