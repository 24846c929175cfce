#pragma once

#include <QDialog>

namespace velmora {

// The AVI frame-rate dialog.
class TForm4 : public QDialog {
 public:
  TForm4();
};

inline TForm4* Form4 = nullptr;

}  // namespace velmora
