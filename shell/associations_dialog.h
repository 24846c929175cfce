#pragma once

#include <QDialog>
#include <string>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

namespace velmora {

// The file-association dialog: registers the program, for the current user,
// as the one that opens .mjpg and .mjpeg files, or removes that again.
class TForm3 : public QDialog {
 public:
  explicit TForm3(QWidget* parent = nullptr);

  void FormShow();
  void btnOKClick();
  void RegMJPG();
  void UnRegMJPG();

  QFrame* Panel1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QCheckBox* cbSet = nullptr;
  QPushButton* btnOK = nullptr;

  // The running program file, as registered.
  std::string ProgramPath;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

// Whether the program counts itself as registered: the class key alone decides.
bool ClassKeyExists();

inline TForm3* Form3 = nullptr;

}  // namespace velmora
