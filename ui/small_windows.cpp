/*
 * Makes fonts sized in pixels, and places a dialog relative to its owner's frame before
 * CurrentDialogs shows it modally.
 */
#include "ui/small_windows.h"

#include <QDialog>

#include "platform/dialogs.h"

namespace velmora {

QFont PixelFont(const QString& family, int pixels, bool bold) {
  QFont font(family);
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

int ShowModalAt(QDialog& dialog, const QWidget& owner, QPoint offset) {
  // The dialog is moved before it is shown, so it first appears in its place.
  dialog.move(owner.frameGeometry().topLeft() + offset);
  return CurrentDialogs().ShowModal(dialog);
}

}  // namespace velmora
