#include "export/export_range.h"

namespace velmora {

void ExportRange::FollowPointer(int x) {
  start_.left = x + 3;
  emit markersChanged();
}

}  // namespace velmora
