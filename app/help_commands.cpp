// The Help menu, the pop-up's Help and About items, and the status bar's
// version message.
#include "app/error_box.h"
#include "app/main_window.h"
#include "help/help_window.h"

namespace velmora {

void TForm1::Help2Click() {
  ShowModalAt(Form2, QPoint(10, 30));
}

// Notices have no icon and stand centred on the screen, not over the window.
void TForm1::mnuAboutClick() {
  CurrentDialogs().MessageBox(nullptr, ApplicationTitle(),
                              QString(VersionLine) +
                                  "\n\r\n\rConfiguration settings location:\n\r" + SettingsRoot +
                                  "/Settings",
                              MessageIcon::kNone);
}

void TForm1::StatusBar1MouseDown(Qt::MouseButton button) {
  if (button != Qt::RightButton) return;
  CurrentDialogs().MessageBox(nullptr, ApplicationTitle(), VersionLine, MessageIcon::kNone);
}

}  // namespace velmora
