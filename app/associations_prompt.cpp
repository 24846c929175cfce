// Opening the file-association dialog, from the menu and on a first run.
#include <QEvent>
#include <QFile>
#include <QTimer>

#include "app/error_box.h"
#include "app/main_window.h"
#include "platform/read_only_file.h"
#include "shell/associations_dialog.h"

namespace velmora {

void TForm1::mnuSetAssocClick() {
  ShowModalAt(Form3, QPoint(80, 50));
}

// Offered at start-up while the program has neither saved settings nor a
// registration: at most once per run.
void TForm1::FormActivate() {
  const bool registered = ClassKeyExists();
  if (FileExists(QFile::encodeName(SettingsFile).toStdString()) || registered) return;
  mnuSetAssocClick();
}

bool TForm1::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate && !activated_) {
    activated_ = true;
    // After the activation has been handled: the prompt runs a modal loop.
    QTimer::singleShot(0, this, [this] { LetErrorsGoOn([&] { FormActivate(); }); });
  }
  return QMainWindow::event(event);
}

}  // namespace velmora
