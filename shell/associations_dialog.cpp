#include "shell/associations_dialog.h"

namespace velmora {

TForm3::TForm3() {
  setWindowTitle("File Associations");
}

}  // namespace velmora
