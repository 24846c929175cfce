/*
 * Builds the Open Camera form: an editable address box filled with recent addresses, user and
 * password fields, a hidden problem label, and OK and Cancel. OK is enabled only while
 * IsCameraAddress accepts the trimmed address text, which is checked on every edit. AskAgain fills
 * the form again after a failed attempt, shows the problem and clears the password.
 */
#include "app/live/open_camera_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace velmora {

OpenCameraDialog::OpenCameraDialog(const QStringList& recent, QWidget* parent) : QDialog(parent) {
  setObjectName("openCameraDialog");
  setWindowTitle("Open Camera");
  auto* form = new QFormLayout(this);

  address_ = new QComboBox(this);
  address_->setObjectName("addressBox");
  address_->setEditable(true);
  // NoInsert keeps typed addresses out of the list, so the recent list stays as it was given.
  address_->setInsertPolicy(QComboBox::NoInsert);
  address_->addItems(recent);
  address_->setMinimumContentsLength(40);
  address_->lineEdit()->setPlaceholderText("http://camera/video.mjpg");
  form->addRow("Address", address_);

  user_ = new QLineEdit(this);
  user_->setObjectName("userEdit");
  form->addRow("User", user_);
  password_ = new QLineEdit(this);
  password_->setObjectName("passwordEdit");
  password_->setEchoMode(QLineEdit::Password);
  form->addRow("Password", password_);

  problem_ = new QLabel(this);
  problem_->setObjectName("problemLabel");
  problem_->setWordWrap(true);
  problem_->hide();
  form->addRow(problem_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setObjectName("okButton");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("cancelButton");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);

  const auto check = [this] { ok_->setEnabled(IsCameraAddress(Address())); };
  connect(address_, &QComboBox::editTextChanged, this, check);
  // Runs once now, so OK matches the starting text, which is the first recent address if there is
  // one.
  check();
}

void OpenCameraDialog::AskAgain(const QString& address, const QString& user,
                                const QString& problem) {
  address_->setEditText(address);
  user_->setText(user);
  password_->clear();
  problem_->setText(problem);
  problem_->show();
  // Focus goes to the cleared password so it can be typed straight away.
  password_->setFocus();
}

QString OpenCameraDialog::Address() const {
  return address_->currentText().trimmed();
}

CameraLogin OpenCameraDialog::Login() const {
  return {user_->text(), password_->text(), {}};
}

}  // namespace velmora
