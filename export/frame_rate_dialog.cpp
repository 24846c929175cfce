#include "export/frame_rate_dialog.h"

namespace velmora {

TForm4::TForm4(QWidget* parent) : QDialog(parent) {
  setWindowTitle("AVI frames per second");
}

}  // namespace velmora
