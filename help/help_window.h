#pragma once

#include <QDialog>
#include <QString>

namespace velmora {

// The program's version, and the maker's address.
inline constexpr char kVersionLine[] = "Velmorascope v1.0.2 (https://velmorascope.example.org)";

// The help text as the help window shows it, 56 lines.
QString HelpText();

// The help window: a fixed text, a Close button, and a link that opens the
// tutorial's address.
class HelpWindow : public QDialog {
 public:
  HelpWindow(QString tutorial_address, QWidget* parent);

 private:
  QString tutorial_address_;
};

}  // namespace velmora
