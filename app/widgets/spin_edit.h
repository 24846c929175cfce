#pragma once

#include <QSpinBox>
#include <functional>

namespace velmora {

// A number box whose text is taken as typed, even outside its range; the
// value is brought into range when the box loses the focus. OnChange runs on
// every change of the text, typed or set.
class SpinEdit : public QSpinBox {
 public:
  explicit SpinEdit(QWidget* parent);

  // The text as a number; text that is no number counts as the minimum.
  int TypedValue() const;

  std::function<void()> OnChange;

 protected:
  QValidator::State validate(QString& input, int& pos) const override;
  int valueFromText(const QString& text) const override;

 private:
  // Qt rewrites the text quietly when a value is set or brought into range;
  // every path that may have changed it comes here, and OnChange runs once
  // per change.
  void NotifyIfTextChanged();

  QString last_text_;
};

}  // namespace velmora
