/*
 * Lays out sunken plain-text labels from left to right, one for each width given, and reaches them
 * by position. Each index passed in must be below the number of panels.
 */
#include "app/widgets/status_bar.h"

namespace velmora {

StatusBar::StatusBar(QWidget* parent, std::initializer_list<int> panel_widths) : QWidget(parent) {
  int left = 0;
  for (int width : panel_widths) {
    auto* panel = new QLabel(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setIndent(2);
    panel->setTextFormat(Qt::PlainText);
    // Each panel is 2 pixels narrower than its width, which leaves a gap. Widths {100, 50} give
    // panels spanning x 0 to 97 and 100 to 147, each 17 high from y 2.
    panel->setGeometry(left, 2, width - 2, 17);
    panels_.push_back(panel);
    left += width;
  }
}

void StatusBar::SetPanelText(int index, const QString& text) {
  panels_[static_cast<std::size_t>(index)]->setText(text);
}

QString StatusBar::PanelText(int index) const {
  return panels_[static_cast<std::size_t>(index)]->text();
}

}  // namespace velmora
