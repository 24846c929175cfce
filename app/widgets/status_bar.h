#pragma once

#include <QLabel>
#include <QWidget>
#include <functional>
#include <vector>

namespace velmora {

// A status bar with fixed-width panels of text, laid out from the left.
class StatusBar : public QWidget {
 public:
  StatusBar(QWidget* parent, std::initializer_list<int> panel_widths);

  void SetPanelText(int index, const QString& text);
  QString PanelText(int index) const;
  QLabel* Panel(int index) const { return panels_[static_cast<std::size_t>(index)]; }

  std::function<void(QMouseEvent*)> OnMouseDown;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (OnMouseDown) OnMouseDown(event);
  }

 private:
  std::vector<QLabel*> panels_;
};

}  // namespace velmora
