/*
 * Builds message box captions from the running program's file name and sends error and notice
 * boxes to the Dialogs that CurrentDialogs returns, so a test's scripted dialogs receive them.
 */
#include "ui/error_box.h"

#include <QApplication>
#include <QFileInfo>

#include "platform/dialogs.h"

namespace velmora {

QString TitleFromProgramFile(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  // For example, "velmorascope.bin" gives the stem "velmorascope" and then "Velmorascope"; a name
  // without a dot is used whole.
  const QString stem = name.left(name.indexOf('.') < 0 ? name.size() : name.indexOf('.'));
  if (stem.isEmpty()) return stem;
  return stem.left(1).toUpper() + stem.mid(1).toLower();
}

QString ApplicationTitle() {
  return TitleFromProgramFile(QCoreApplication::applicationFilePath());
}

QString WithFullStop(const QString& text) {
  // "Saved" becomes "Saved."; "Done!" and "(see log)" are left as they are, because "!" and ")"
  // sort below ".".
  if (!text.isEmpty() && text.back() > QChar('.')) return text + '.';
  return text;
}

// The active window becomes the parent, which may be none.
void ShowDefaultError(const QString& text) {
  CurrentDialogs().MessageBox(QApplication::activeWindow(), ApplicationTitle(), WithFullStop(text),
                              MessageIcon::kError);
}

void ShowDefaultError(const std::exception& error) {
  ShowDefaultError(QString::fromUtf8(error.what()));
}

// Without a parent the box stands centred on the screen, not over a window.
void ShowNotice(const QString& text) {
  CurrentDialogs().MessageBox(nullptr, ApplicationTitle(), text, MessageIcon::kNone);
}

}  // namespace velmora
