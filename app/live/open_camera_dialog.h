#pragma once

#include <QDialog>
#include <QStringList>

#include "camera/camera_link.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

// Asks for a camera's address and, when it wants one, a login. The
// addresses opened last are offered; OK waits for an http or https address.
class OpenCameraDialog : public QDialog {
 public:
  OpenCameraDialog(const QStringList& recent, QWidget* parent);

  // Asks again for the login of `address`, saying why.
  void AskAgain(const QString& address, const QString& user, const QString& problem);

  QString Address() const;
  CameraLogin Login() const;

 private:
  QComboBox* address_;
  QLineEdit* user_;
  QLineEdit* password_;
  QLabel* problem_;
  QPushButton* ok_;
};

}  // namespace velmora
