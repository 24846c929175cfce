// The window's menus as one table: each entry's place, words, shortcut,
// trigger, enabled rule and check mark.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "app/command_failures.h"
#include "app/live/live_camera.h"
#include "app/main_window.h"
#include "app/menu_action.h"
#include "app/widgets/image_view.h"
#include "export/export_controller.h"
#include "export/export_kinds.h"
#include "export/export_range.h"
#include "movie/player/player.h"

namespace velmora {

// Row order is menu order. A row with no name becomes a separator. A named row with no text
// expands into one entry per export kind. The array is a function-local static, so the row
// pointers kept in menu_entries_ stay valid for the whole run.
std::span<const MenuAction> MainWindow::MenuTable() {
  using W = MainWindow;
  using K = const ExportKind*;
  constexpr MenuPlace kFile = MenuPlace::kFile;
  constexpr MenuPlace kExport = MenuPlace::kExport;
  constexpr MenuPlace kHelp = MenuPlace::kHelp;
  constexpr MenuPlace kPicture = MenuPlace::kPicture;
  // These triggers are shared by the menu-bar rows and the picture pop-up, so both run the same
  // command.
  const auto open = [](W& w, K) { w.OpenChosenMovie(); };
  const auto help = [](W& w, K) { RunCommand(Command::kHelp, [&w] { w.ShowHelp(); }); };
  const auto about = [](W& w, K) { RunCommand(Command::kAbout, [&w] { w.ShowAbout(); }); };
  static const MenuAction kTable[] = {
      {kFile, "openAction", "Open...", Qt::CTRL | Qt::Key_O, open},
      {kFile, "openCameraAction", "Open Camera…",
       QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_O),
       [](W& w, K) { w.OpenChosenCamera(); }},
      {kFile, "recordAction", "Record", Qt::CTRL | Qt::Key_R,
       [](W& w, K) { RunCommand(Command::kRecord, [&w] { w.ToggleRecording(); }); },
       [](const W& w, K) { return w.MayRecord(); }, nullptr,
       [](const W& w) { return w.live_ && !w.live_->RecordingPath().isEmpty(); }},
      {kFile, nullptr, nullptr},
      {kFile,
       "associationsAction",
       "Set File Associations...",
       {},
       [](W& w, K) { RunCommand(Command::kAssociations, [&w] { w.ShowAssociations(); }); }},
      {kFile, nullptr, nullptr},
      {kFile,
       "showHintsAction",
       "Show Tool-tip hints",
       {},
       [](W& w, K) {
         // Only the state flips here; the check mark follows from UpdateControls, which runs after
         // every trigger.
         w.hints_shown_ = !w.hints_shown_;
         w.ApplyHintSwitch();
       },
       nullptr,
       nullptr,
       [](const W& w) { return w.hints_shown_; }},
      {kFile, nullptr, nullptr},
      {kFile, "exitAction", "Exit", {}, [](W& w, K) { w.close(); }},

      {kExport,
       "exportAction",
       nullptr,
       {},
       [](W& w, K kind) {
         // Only entries built from export kinds carry a non-null kind, so *kind is valid on this
         // row.
         RunCommand(Command::kExport, [&w, kind] { w.export_controller_->Export(*kind); });
       },
       [](const W& w, K) { return w.MayExport(); },
       [](K kind) { return QString::fromStdString(KindUnavailable(*kind)); }},
      {kExport, nullptr, nullptr},
      {kExport,
       "stopExportAction",
       "Stop Export",
       {},
       [](W& w, K) { w.export_controller_->RequestStop(); },
       [](const W& w, K) { return w.player_->HasMovie() && w.export_controller_->Exporting(); }},
      {kExport, nullptr, nullptr},
      {kExport,
       "clearMarkersAction",
       "Clear selection markers",
       {},
       [](W& w, K) { w.export_range_->Clear(); },
       [](const W& w, K) { return w.export_range_->start().visible; }},
      {kExport,
       "restoreMarkersAction",
       "Restore last selection markers",
       {},
       [](W& w, K) { w.RestoreLastSelection(); },
       [](const W& w, K) { return w.export_range_->CanRestore(); }},
      {kExport,
       "beepAction",
       "Play sound when complete",
       {},
       [](W& w, K) { w.settings_.beep_when_complete = !w.settings_.beep_when_complete; },
       nullptr,
       nullptr,
       [](const W& w) { return w.settings_.beep_when_complete; }},
      {kExport, nullptr, nullptr},
      {kExport,
       "compressionOptionsAction",
       "Show AVI file compression options",
       {},
       [](W& w, K) {
         // Only the setting changes; the export controller reads it through its options callback
         // when an export starts.
         w.settings_.show_compression_options = !w.settings_.show_compression_options;
       },
       [](const W& w, K) { return w.player_->HasMovie(); },
       nullptr,
       [](const W& w) { return w.settings_.show_compression_options; }},
      {kExport,
       "frameRateAction",
       "Set AVI frames per second...",
       {},
       [](W& w, K) { RunCommand(Command::kFrameRate, [&w] { w.ShowFrameRate(); }); }},

      {kHelp, "helpAction", "Help...", {}, help},
      {kHelp, nullptr, nullptr},
      {kHelp, "aboutAction", "About...", {}, about},

      // The pop-up shows Ctrl+O too, but only the File menu's entry owns the
      // shortcut: one press must open the dialog once.
      {kPicture, "pictureOpenAction", "Open...\tCtrl+O", {}, open},
      {kPicture, nullptr, nullptr},
      {kPicture, "pictureHelpAction", "Help...", {}, help},
      {kPicture, nullptr, nullptr},
      {kPicture, "pictureAboutAction", "About...", {}, about},
  };
  return kTable;
}

// All four must hold. For example, with a visible start marker, end_pos 5000 and the current
// position at 5000, export is refused because the position is not before the end.
bool MainWindow::MayExport() const {
  const ExportRange& range = *export_range_;
  return player_->HasMovie() && range.start().visible && player_->CurrentPos() < range.end_pos() &&
         !export_controller_->Exporting();
}

// Builds three menu-bar menus plus a pop-up that is never on the bar. Each row adds a separator or
// one or more actions, and each action is recorded in menu_entries_ with its row and kind.
void MainWindow::BuildMenus() {
  QMenuBar* bar = menuBar();
  const auto bar_menu = [bar](const char* title, const char* name) {
    QMenu* menu = bar->addMenu(title);
    menu->setObjectName(name);
    return menu;
  };
  menus_[MenuPlace::kFile] = bar_menu("File", "fileMenu");
  menus_[MenuPlace::kExport] = bar_menu("Export", "exportMenu");
  menus_[MenuPlace::kHelp] = bar_menu("Help", "helpMenu");
  menus_[MenuPlace::kPicture] = new QMenu(this);
  menus_[MenuPlace::kPicture]->setObjectName("pictureMenu");
  // Why a kind this system cannot write is disabled.
  menus_[MenuPlace::kExport]->setToolTipsVisible(true);

  const auto add = [this](const MenuAction& row, const QString& text, const QString& name,
                          const ExportKind* kind) {
    QAction* action = menus_[row.menu]->addAction(text);
    action->setObjectName(name);
    // Rows written with {} as their shortcut hold Qt::Key_unknown, the default of QKeyCombination,
    // so they get none. WindowShortcut keeps a shortcut active whenever the window is, even while
    // its menu is closed.
    if (row.shortcut.key() != Qt::Key_unknown) {
      action->setShortcut(QKeySequence(row.shortcut));
      action->setShortcutContext(Qt::WindowShortcut);
    }
    // Only rows with a check rule are checkable; UpdateMenuChecks keeps them in step.
    action->setCheckable(row.checked != nullptr);
    menu_entries_.push_back({action, &row, kind});
  };
  for (const MenuAction& row : MenuTable()) {
    if (row.name == nullptr) {
      menus_[row.menu]->addSeparator();
    } else if (row.text != nullptr) {
      add(row, row.text, row.name, nullptr);
    } else {
      // The first kind keeps the row's own object name; every other kind gets the name plus "_"
      // and its key.
      for (const ExportKind& kind : ExportKinds()) {
        const QString key = QString::fromUtf8(kind.key.data(), qsizetype(kind.key.size()));
        add(row, kind.menu_words,
            &kind == &ExportKinds().front() ? QString(row.name) : QString(row.name) + "_" + key,
            &kind);
      }
    }
  }
}

void MainWindow::ConnectMenus() {
  for (const MenuEntry& entry : menu_entries_) {
    // The entry is captured by value; its row and kind pointers point into static tables.
    connect(entry.action, &QAction::triggered, this, [this, entry] {
      // Qt toggles a checkable entry before its trigger runs; the check mark
      // is set again from the state the trigger changed.
      entry.row->trigger(*this, entry.kind);
      // The trigger may have changed any state, so every check mark and File entry is set again.
      UpdateControls();
    });
  }
  // Export entries are judged only as their menu opens. File entries are also judged in
  // UpdateControls, because their shortcuts act without the menu.
  connect(menus_[MenuPlace::kExport], &QMenu::aboutToShow, this, [this] { UpdateExportMenu(); });
  connect(menus_[MenuPlace::kFile], &QMenu::aboutToShow, this, [this] { UpdateFileMenu(); });
  connect(picture_view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    menus_[MenuPlace::kPicture]->popup(picture_view_->mapToGlobal(at));
  });
}

void MainWindow::UpdateMenuChecks() {
  for (const MenuEntry& entry : menu_entries_) {
    if (entry.row->checked != nullptr) entry.action->setChecked(entry.row->checked(*this));
  }
}

// Its shortcuts work while it is closed: kept as they stand.
void MainWindow::UpdateFileMenu() {
  // UpdateControls calls this too, so the Record shortcut follows MayRecord while the menu is
  // closed. Rows without a rule keep whatever state they have.
  for (const MenuEntry& entry : menu_entries_) {
    if (entry.row->menu == MenuPlace::kFile && entry.row->enabled != nullptr) {
      entry.action->setEnabled(entry.row->enabled(*this, entry.kind));
    }
  }
}

void MainWindow::UpdateExportMenu() {
  for (const MenuEntry& entry : menu_entries_) {
    if (entry.row->menu != MenuPlace::kExport) continue;
    // An entry that cannot be used here is disabled whatever its rule says.
    const QString why = entry.row->why_not != nullptr ? entry.row->why_not(entry.kind) : QString();
    if (entry.row->enabled != nullptr) {
      entry.action->setEnabled(entry.row->enabled(*this, entry.kind) && why.isEmpty());
    }
    if (entry.row->why_not != nullptr) {
      // The tooltip gives the reason when there is one, and otherwise the entry's own words; the
      // status tip is cleared once the entry can be used.
      entry.action->setToolTip(why.isEmpty() ? entry.action->text() : why);
      entry.action->setStatusTip(why);
    }
  }
}

}  // namespace velmora
