#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace velmora {

// The program's version, and the maker's address.
inline constexpr char VersionLine[] = "Velmorascope v1.0.2 (https://velmorascope.example.org)";

// The help text, line by line.
QStringList HelpLines();

// The help window: a fixed text and a link to the tutorial.
class TForm2 : public QDialog {
 public:
  explicit TForm2(QWidget* parent = nullptr);

  void Button1Click();
  void Label1Click();

  QPlainTextEdit* Memo1 = nullptr;
  QPushButton* Button1 = nullptr;
  QLabel* Label1 = nullptr;
};

inline TForm2* Form2 = nullptr;

}  // namespace velmora
