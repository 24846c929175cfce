#pragma once

#include <QDialog>

namespace velmora {

// The help window, shown modally from the Help menu.
class TForm2 : public QDialog {
 public:
  TForm2();
};

inline TForm2* Form2 = nullptr;

}  // namespace velmora
