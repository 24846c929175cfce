#pragma once

#include <QKeyCombination>
#include <QString>

namespace velmora {

class MainWindow;
struct ExportKind;

// The window's menus: the bar's three and the picture's pop-up.
enum class MenuPlace { kFile, kExport, kHelp, kPicture };

// One menu entry as a row of the window's table: where it stands, its words
// and shortcut, what it asks of the window, and when it is enabled or
// checked. The window builds its menus, wires their triggers and sets their
// states from the table alone.
struct MenuAction {
  MenuPlace menu;
  const char* name;  // the entry's object name; nullptr for a separator
  // nullptr: one entry per export kind, in the kind's menu words, the
  // first named `name` and the others `name`_<kind>.
  const char* text;
  QKeyCombination shortcut = {};  // none: Qt::Key_unknown
  void (*trigger)(MainWindow& window, const ExportKind* kind) = nullptr;
  // Asked as the entry's menu opens; nullptr: always enabled.
  bool (*enabled)(const MainWindow& window, const ExportKind* kind) = nullptr;
  // Why an entry cannot be used on this system, shown as its tip; an
  // entry with a reason is disabled whatever `enabled` says.
  QString (*why_not)(const ExportKind* kind) = nullptr;
  // nullptr: no check mark.
  bool (*checked)(const MainWindow& window) = nullptr;
};

}  // namespace velmora
