#pragma once

#include <QFont>
#include <QPoint>
#include <QString>

class QDialog;
class QWidget;

namespace velmora {

// A font asked for by name at a height in pixels, as the windows were
// designed at 96 pixels per inch (8 points are 11 pixels).
QFont PixelFont(const QString& family, int pixels, bool bold = false);

// Places `dialog` at `offset` from the top-left corner of `owner`'s frame
// (screen coordinates) and shows it modally; the dialog's result.
int ShowModalAt(QDialog& dialog, const QWidget& owner, QPoint offset);

}  // namespace velmora
