#include "app/widgets/spin_edit.h"

#include <QLineEdit>

namespace velmora {

SpinEdit::SpinEdit(QWidget* parent) : QSpinBox(parent), last_text_(text()) {
  setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  connect(lineEdit(), &QLineEdit::textChanged, this, [this] { NotifyIfTextChanged(); });
  connect(this, &QSpinBox::textChanged, this, [this] { NotifyIfTextChanged(); });
  connect(this, &QAbstractSpinBox::editingFinished, this, [this] { NotifyIfTextChanged(); });
}

void SpinEdit::NotifyIfTextChanged() {
  if (lineEdit()->text() == last_text_) return;
  last_text_ = lineEdit()->text();
  if (OnChange) OnChange();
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
