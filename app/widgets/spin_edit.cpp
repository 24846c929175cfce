/*
 * A QSpinBox that accepts any int typed, even one outside its range, and clamps only when the text
 * is read as its value. Three signals may report the same edit; last_text_ lets OnChange run once
 * for each distinct text.
 */
#include "app/widgets/spin_edit.h"

#include <QLineEdit>
#include <algorithm>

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
  // This value is not clamped, unlike valueFromText: typing 5000 with a maximum of 1000 gives
  // 5000, and "abc" gives the minimum.
  const int value = lineEdit()->text().trimmed().toInt(&ok);
  return ok ? value : minimum();
}

// Qt's own reading gives the minimum for a number outside the range; a
// typed number is brought to the nearer end instead.
int SpinEdit::valueFromText(const QString& text) const {
  bool ok = false;
  // toLongLong lets a number beyond int still parse and be clamped, so "99999999999" gives the
  // maximum instead of failing.
  const qlonglong value = text.trimmed().toLongLong(&ok);
  if (!ok) return minimum();
  return static_cast<int>(std::clamp<qlonglong>(value, minimum(), maximum()));
}

QValidator::State SpinEdit::validate(QString& input, int&) const {
  const QString text = input.trimmed();
  // Empty text or a lone sign may still become a number, so it is allowed while typing.
  if (text.isEmpty() || text == "-" || text == "+") return QValidator::Intermediate;
  bool ok = false;
  // Any int passes, in range or not. Letters, or numbers beyond int, are Invalid, and the
  // keystroke is refused.
  text.toInt(&ok);
  return ok ? QValidator::Acceptable : QValidator::Invalid;
}

}  // namespace velmora
