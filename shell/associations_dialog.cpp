/*
 * Builds the file-association dialog from fixed positions inside a fixed-size window and ties its
 * check box to a FileAssociations object held by reference, which must outlive the dialog. Each
 * time the dialog is shown, the box is reloaded from IsRegistered. OK only emits okClicked, and
 * Apply writes the box's state back through Register or Unregister and then closes.
 */
#include "shell/associations_dialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "platform/file_associations.h"
#include "ui/small_windows.h"

namespace velmora {

AssociationsDialog::AssociationsDialog(FileAssociations& associations, QWidget* parent)
    : QDialog(parent), associations_(associations) {
  setObjectName("associationsDialog");
  setWindowTitle("File Associations");
  // A dialog border with no title-bar buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFont(PixelFont("Arial", 11));
  setFixedSize(330, 245);

  auto* panel = new QFrame(this);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setLineWidth(1);
  panel->setMidLineWidth(1);
  panel->setGeometry(8, 8, 317, 161);

  auto* explanation = new QLabel(
      "Associate Motion JPEG Video files (*.mjpg and *.mjpeg) with Velmorascope to open files by "
      "double-clicking or 'Open With'",
      panel);
  explanation->setObjectName("explanation");
  explanation->setTextFormat(Qt::PlainText);
  explanation->setWordWrap(true);
  explanation->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Grows downwards when this desktop's font needs a third line.
  explanation->setGeometry(8, 12, 288, std::max(28, explanation->heightForWidth(288)));
  auto* removal_hint = new QLabel("(Un-check checkbox to remove the association)", panel);
  removal_hint->setTextFormat(Qt::PlainText);
  removal_hint->move(28, 56);
  removal_hint->adjustSize();
  set_box_ = new QCheckBox("Set Association", panel);
  set_box_->setObjectName("setAssociationBox");
  set_box_->setGeometry(28, 108, 97, 17);

  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("okButton");
  ok->setGeometry(128, 192, 75, 25);
  // With neither default nor auto-default set, pressing Enter in the dialog does not press OK.
  ok->setAutoDefault(false);
  ok->setDefault(false);
  setTabOrder(set_box_, ok);
  // OK does not call Apply itself. Whatever listens to okClicked decides when to.
  connect(ok, &QPushButton::clicked, this, &AssociationsDialog::okClicked);
}

void AssociationsDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The box is read on every show, not once at construction, so a change in registration since the
  // last showing is reflected.
  set_box_->setChecked(associations_.IsRegistered());
}

void AssociationsDialog::Apply() {
  if (set_box_->isChecked()) {
    associations_.Register();
  } else {
    associations_.Unregister();
  }
  // accept() is reached only when Register or Unregister returns, so an exception from either
  // leaves the dialog open.
  accept();
}

}  // namespace velmora
