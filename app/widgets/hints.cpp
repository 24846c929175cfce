/*
 * Keeps each control's hint in a dynamic property, apart from its tooltip, and whether hints show
 * in a second property. The tooltip is always either the hint or empty, so ShowHint can put the
 * text back after it was blanked.
 */
#include "app/widgets/hints.h"

#include <QVariant>
#include <QWidget>

namespace velmora {
namespace {
constexpr const char* kHintProperty = "velmoraHint";
constexpr const char* kShowProperty = "velmoraShowHint";
// Hints stay up long enough to be read.
constexpr int kHintDisplayMilliseconds = 20000;
}  // namespace

void SetHint(QWidget* widget, const QString& hint) {
  widget->setProperty(kHintProperty, hint);
  widget->setToolTipDuration(kHintDisplayMilliseconds);
  const QVariant show = widget->property(kShowProperty);
  // A control that ShowHint has never touched has no show property, and shows its hint.
  widget->setToolTip(!show.isValid() || show.toBool() ? hint : QString());
}

QString Hint(const QWidget* widget) {
  return widget->property(kHintProperty).toString();
}

void ShowHint(QWidget* widget, bool show) {
  widget->setProperty(kShowProperty, show);
  widget->setToolTip(show ? Hint(widget) : QString());
}

}  // namespace velmora
