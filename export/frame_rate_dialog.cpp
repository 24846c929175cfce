#include "export/frame_rate_dialog.h"

namespace velmora {

TForm4::TForm4() {
  setWindowTitle("AVI frames per second");
}

}  // namespace velmora
