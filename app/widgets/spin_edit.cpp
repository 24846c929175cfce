#include "app/widgets/spin_edit.h"

#include <QLineEdit>

namespace velmora {

SpinEdit::SpinEdit(QWidget* parent) : QSpinBox(parent) {
  setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
    if (OnChange) OnChange();
  });
}

int SpinEdit::TypedValue() const {
  bool ok = false;
  const int value = lineEdit()->text().trimmed().toInt(&ok);
  return ok ? value : minimum();
}

QValidator::State SpinEdit::validate(QString& input, int&) const {
  const QString text = input.trimmed();
  if (text.isEmpty() || text == "-" || text == "+") return QValidator::Intermediate;
  bool ok = false;
  text.toInt(&ok);
  return ok ? QValidator::Acceptable : QValidator::Invalid;
}

}  // namespace velmora
