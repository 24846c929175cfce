#include "help/help_window.h"

namespace velmora {

TForm2::TForm2() {
  setWindowTitle("Help");
}

}  // namespace velmora
