// Ties each control's events to its handler, and decides for each caller
// whether a handler's errors reach the default error box or are ignored.
#include <QAction>
#include <QMouseEvent>

#include "app/error_box.h"
#include "app/main_window.h"
#include "app/widgets/progress_bar.h"
#include "app/widgets/speed_button.h"
#include "app/widgets/spin_edit.h"
#include "app/widgets/status_bar.h"

namespace velmora {

// Wires the buttons, timers and menu items to their TForm1 handlers. Some handlers are called
// bare, while others are wrapped in LetErrorsGoOn; btnJogBack's click is wrapped in IgnoreErrors
// instead.
void TForm1::ConnectHandlers() {
  connect(btnOpen, &QToolButton::clicked, this, [this] { btnOpenClick(); });
  connect(btnJogForward, &QToolButton::clicked, this,
          [this] { LetErrorsGoOn([&] { btnJogForwardClick(); }); });
  connect(btnJogBack, &QToolButton::clicked, this,
          [this] { IgnoreErrors([&] { btnJogBackClick(); }); });
  connect(btnHome, &QToolButton::clicked, this, [this] { LetErrorsGoOn([&] { btnHomeClick(); }); });
  connect(btnEnd, &QToolButton::clicked, this, [this] { btnEndClick(); });
  connect(btnSnap, &QToolButton::clicked, this, [this] { LetErrorsGoOn([&] { btnSnapClick(); }); });
  connect(btnRun, &QToolButton::clicked, this, [this] { btnRunClick(); });
  connect(btnStop, &QToolButton::clicked, this, [this] { btnStopClick(); });

  ProgressBar1->OnMouseDown = [this](QMouseEvent* e) {
    // A press passes button(), the one button that changed. A move passes buttons(), the set held
    // down, because a move event has no single button.
    ProgressBar1MouseDown(e->button(), e->modifiers(), qRound(e->position().x()),
                          qRound(e->position().y()));
  };
  ProgressBar1->OnMouseMove = [this](QMouseEvent* e) {
    ProgressBar1MouseMove(e->buttons(), e->modifiers(), qRound(e->position().x()),
                          qRound(e->position().y()));
  };

  // The jog buttons' press and release reach their own handlers as well as the click connection
  // above, so one press and release runs both.
  btnJogForward->OnMouseDown = [this](QMouseEvent* e) {
    btnJogForwardMouseDown(e->button(), e->modifiers());
  };
  btnJogForward->OnMouseUp = [this](QMouseEvent* e) {
    btnJogForwardMouseUp(e->button(), e->modifiers());
  };
  btnJogBack->OnMouseDown = [this](QMouseEvent* e) {
    btnJogBackMouseDown(e->button(), e->modifiers());
  };
  btnJogBack->OnMouseUp = [this](QMouseEvent* e) {
    btnJogBackMouseUp(e->button(), e->modifiers());
  };

  tmrFrames->OnTimer = [this] { tmrFramesTimer(); };
  tmrJogF->OnTimer = [this] { LetErrorsGoOn([&] { tmrJogFTimer(); }); };
  tmrJogB->OnTimer = [this] { tmrJogBTimer(); };
  spFrames->OnChange = [this] { spFramesChange(); };
  // Two actions lead to the same help handler, and the loop below connects two actions to the same
  // about handler.
  for (QAction* help : {Help2, mnuHelp}) {
    connect(help, &QAction::triggered, this, [this] { LetErrorsGoOn([&] { Help2Click(); }); });
  }
  for (QAction* about : {About1, mnuAbout}) {
    connect(about, &QAction::triggered, this, [this] { LetErrorsGoOn([&] { mnuAboutClick(); }); });
  }
  StatusBar1->OnMouseDown = [this](QMouseEvent* e) { StatusBar1MouseDown(e->button()); };
  connect(mnuSetAssoc, &QAction::triggered, this,
          [this] { LetErrorsGoOn([&] { mnuSetAssocClick(); }); });
}

}  // namespace velmora
