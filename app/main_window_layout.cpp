// Builds the main window's controls and menus at the places and sizes the
// window was designed with: a 476 x 472 client area below the menu bar.
#include <QAction>
#include <QFontMetrics>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>

#include "app/main_window.h"
#include "app/widgets/anchor_layout.h"
#include "app/widgets/hints.h"
#include "app/widgets/image_view.h"
#include "app/widgets/movie_bar.h"
#include "app/widgets/status_bar.h"
#include "app/widgets/transport_panel.h"
#include "export/export_kinds.h"
#include "export/export_range.h"
#include "movie/player/player.h"

namespace velmora {
namespace {

constexpr int kAllEdges = kAnchorLeft | kAnchorTop | kAnchorRight | kAnchorBottom;

QAction* Item(QMenu* menu, const char* name, const QString& caption) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(name);
  return action;
}

}  // namespace

void MainWindow::BuildControls(QWidget* client) {
  anchors_ = std::make_unique<AnchorLayout>(kClientSize);

  picture_frame_ = new QFrame(client);
  picture_frame_->setObjectName("pictureFrame");
  picture_frame_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  picture_frame_->setLineWidth(1);
  picture_frame_->setAutoFillBackground(true);
  QPalette black = picture_frame_->palette();
  black.setColor(QPalette::Window, Qt::black);
  picture_frame_->setPalette(black);
  anchors_->Place(picture_frame_, QRect(1, 1, 471, 350), kAllEdges);

  picture_view_ = new ImageView(
      [this](QSize view) {
        return player_ != nullptr ? player_->PixelsToShow(view.width(), view.height()) : nullptr;
      },
      picture_frame_);
  picture_view_->setObjectName("pictureView");
  picture_view_->setGeometry(1, -1, 469, 352);
  picture_view_->setContextMenuPolicy(Qt::CustomContextMenu);

  movie_bar_ = new MovieBar(client);
  anchors_->Place(movie_bar_, QRect(4, 360, 465, 14), kAnchorLeft | kAnchorRight | kAnchorBottom);
  SetHint(movie_bar_,
          "Left-click and drag to move slider.\n\rRight-click to set 'avi export' end-marker.");

  transport_panel_ = new TransportPanel(client);
  anchors_->Place(transport_panel_, QRect(0, 384, 476, 66),
                  kAnchorLeft | kAnchorRight | kAnchorBottom);

  // The second panel names an export's codec: wide enough for the longest.
  const int codec_panel =
      std::max(50, QFontMetrics(font()).horizontalAdvance("Full Frames (Uncompressed)") + 12);
  status_bar_ = new StatusBar(client, {300, codec_panel});
  status_bar_->setObjectName("statusBar");
  anchors_->AlignBottom(status_bar_, kStatusBarHeight);
}

void MainWindow::BuildMenus() {
  QMenuBar* bar = menuBar();

  QMenu* file = bar->addMenu("File");
  file->setObjectName("fileMenu");
  open_action_ = Item(file, "openAction", "Open...");
  open_action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  open_action_->setShortcutContext(Qt::WindowShortcut);
  file->addSeparator();
  associations_action_ = Item(file, "associationsAction", "Set File Associations...");
  file->addSeparator();
  show_hints_action_ = Item(file, "showHintsAction", "Show Tool-tip hints");
  show_hints_action_->setCheckable(true);
  file->addSeparator();
  exit_action_ = Item(file, "exitAction", "Exit");

  export_menu_ = bar->addMenu("Export");
  export_menu_->setObjectName("exportMenu");
  export_menu_->setToolTipsVisible(true);  // why a kind this system cannot write is disabled
  export_action_ = Item(export_menu_, "exportAction", ExportKinds().front().menu_words);
  for (const ExportKind& kind : ExportKinds().subspan(1)) {
    const QString name =
        "exportAction_" + QString::fromUtf8(kind.key.data(), qsizetype(kind.key.size()));
    export_kind_actions_.emplace_back(Item(export_menu_, qPrintable(name), kind.menu_words), &kind);
  }
  export_menu_->addSeparator();
  stop_export_action_ = Item(export_menu_, "stopExportAction", "Stop Export");
  export_menu_->addSeparator();
  clear_markers_action_ = Item(export_menu_, "clearMarkersAction", "Clear selection markers");
  restore_markers_action_ =
      Item(export_menu_, "restoreMarkersAction", "Restore last selection markers");
  beep_action_ = Item(export_menu_, "beepAction", "Play sound when complete");
  beep_action_->setCheckable(true);
  export_menu_->addSeparator();
  compression_options_action_ =
      Item(export_menu_, "compressionOptionsAction", "Show AVI file compression options");
  compression_options_action_->setCheckable(true);
  frame_rate_action_ = Item(export_menu_, "frameRateAction", "Set AVI frames per second...");

  QMenu* help = bar->addMenu("Help");
  help->setObjectName("helpMenu");
  help_action_ = Item(help, "helpAction", "Help...");
  help->addSeparator();
  about_action_ = Item(help, "aboutAction", "About...");

  // The pop-up shows Ctrl+O too, but only the File menu's item owns the
  // shortcut: one press must open the dialog once.
  picture_menu_ = new QMenu(this);
  picture_menu_->setObjectName("pictureMenu");
  picture_open_action_ = Item(picture_menu_, "pictureOpenAction", "Open...\tCtrl+O");
  picture_menu_->addSeparator();
  picture_help_action_ = Item(picture_menu_, "pictureHelpAction", "Help...");
  picture_menu_->addSeparator();
  picture_about_action_ = Item(picture_menu_, "pictureAboutAction", "About...");
}

}  // namespace velmora
