#pragma once

#include <QDialog>

class QCheckBox;

namespace velmora {

class FileAssociations;

// The file-association dialog: its box shows whether the program is
// registered when it opens, and OK asks for the box's state to be applied.
// OK is the only way out: there is no Cancel, no close box, and Escape and
// the window manager's close request do nothing.
class AssociationsDialog : public QDialog {
  Q_OBJECT

 public:
  AssociationsDialog(FileAssociations& associations, QWidget* parent);

  // Registers or unregisters as the box says, then closes. Throws when that
  // fails, and the dialog stays open.
  void Apply();

  void reject() override {}

 signals:
  void okClicked();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  FileAssociations& associations_;
  QCheckBox* set_box_ = nullptr;
};

}  // namespace velmora
