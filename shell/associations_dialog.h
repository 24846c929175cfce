#pragma once

#include <QDialog>

namespace velmora {

// The file-association dialog.
class TForm3 : public QDialog {
 public:
  TForm3();
};

inline TForm3* Form3 = nullptr;

}  // namespace velmora
