#include "app/main_window.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "app/error_box.h"
#include "app/picture_fit.h"
#include "app/widgets/anchor_layout.h"
#include "app/widgets/hints.h"
#include "app/widgets/image_view.h"
#include "app/widgets/progress_bar.h"
#include "app/widgets/speed_button.h"
#include "app/widgets/spin_edit.h"
#include "platform/read_only_file.h"

namespace velmora {

std::unique_ptr<TForm1> TForm1::Create(const QStringList& arguments) {
  std::unique_ptr<TForm1> form(new TForm1(arguments));
  Form1 = form.get();
  // An error ends the creation handler where it happened; the window is
  // shown all the same.
  LetErrorsGoOn([&] { form->FormCreate(); });
  return form;
}

TForm1::~TForm1() {
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::FormCreate() {
  LoadSettings();
  SetFrameDelay(spFrames->value());
  SetHint(btnJogForward, "Jog forward one frame.\n\rHold down to fast-forward.");
  SetHint(btnJogBack, "Jog back one frame.\n\rHold down to fast-reverse.");
  SetHint(ProgressBar1,
          "Left-click and drag to move slider.\n\rRight-click to set 'avi export' end-marker.");
  ApplyHintSwitch();
  if (arguments_.size() > 1 && FileExists(QFile::encodeName(arguments_[1]).toStdString())) {
    OpenMovie(arguments_[1]);
  }
}

void TForm1::FormResize() {
  Image1->setGeometry(FitPictureArea(Panel1->width(), Panel1->height()));
}

void TForm1::mnuShowHintClick() {
  mnuShowHint->setChecked(!mnuShowHint->isChecked());
  ApplyHintSwitch();
}

void TForm1::ApplyHintSwitch() {
  const bool show = mnuShowHint->isChecked();
  for (SpeedButton* button :
       {btnOpen, btnHome, btnJogBack, btnRun, btnStop, btnJogForward, btnEnd, btnSnap}) {
    ShowHint(button, show);
  }
  ShowHint(ProgressBar1, show);
  ShowHint(spFrames, show);
}

void TForm1::Exit1Click() {
  close();
}

void TForm1::ShowModalAt(QDialog* dialog, QPoint offset) {
  if (dialog == nullptr) return;
  dialog->move(frameGeometry().topLeft() + offset);
  CurrentDialogs().ShowModal(*dialog);
}

std::vector<QWidget*> TForm1::TransportControls() const {
  return {btnRun, btnStop, btnHome, btnEnd, btnJogBack, btnJogForward, btnSnap, ProgressBar1};
}

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (centred_) return;
  centred_ = true;
  if (const QScreen* screen = this->screen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

}  // namespace velmora
