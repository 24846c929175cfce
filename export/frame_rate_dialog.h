#pragma once

#include <QDialog>

namespace velmora {

// The AVI frame-rate dialog.
class TForm4 : public QDialog {
 public:
  explicit TForm4(QWidget* parent = nullptr);
};

inline TForm4* Form4 = nullptr;

}  // namespace velmora
