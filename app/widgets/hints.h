#pragma once

#include <QString>

class QWidget;

namespace velmora {

// A control keeps its hint text whether or not hints are showing, as the
// hint switch of the File menu turns them off and on again.
void SetHint(QWidget* widget, const QString& hint);
QString Hint(const QWidget* widget);
void ShowHint(QWidget* widget, bool show);

}  // namespace velmora
