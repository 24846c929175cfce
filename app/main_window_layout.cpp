// Builds the main window's controls and menus at the places and sizes the
// window was designed with: a 476 x 472 client area below the menu bar.
#include <QAction>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

#include "app/main_window.h"
#include "app/widgets/anchor_layout.h"
#include "app/widgets/button_faces.h"
#include "app/widgets/hints.h"
#include "app/widgets/image_view.h"
#include "app/widgets/progress_bar.h"
#include "app/widgets/shape.h"
#include "app/widgets/speed_button.h"
#include "app/widgets/spin_edit.h"
#include "app/widgets/status_bar.h"
#include "export/export_range.h"
#include "movie/player/player.h"
#include "ui/small_windows.h"

namespace velmora {
namespace {

constexpr int kAllEdges = kAnchorLeft | kAnchorTop | kAnchorRight | kAnchorBottom;

QLabel* PanelLabel(QWidget* parent, const char* name, const QString& text, int left) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->setFont(PixelFont("Tahoma", 11, true));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
  label->setPalette(palette);
  label->move(left, 52);
  label->adjustSize();
  return label;
}

SpeedButton* Button(QWidget* parent, const char* name, int left, const QString& hint) {
  auto* button = new SpeedButton(parent);
  button->setObjectName(name);
  button->setGeometry(left, 12, 33, 33);
  SetHint(button, hint);
  return button;
}

void TextFace(SpeedButton* button, const QString& text, int pixels) {
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setText(text);
  button->setFont(PixelFont("Arial", pixels, true));
}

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
      [this] { return player_ != nullptr ? player_->PixelsToShow() : nullptr; }, picture_frame_);
  picture_view_->setObjectName("pictureView");
  picture_view_->setGeometry(1, -1, 469, 352);
  picture_view_->setContextMenuPolicy(Qt::CustomContextMenu);

  // The start marker is drawn above the end marker.
  end_marker_ = new Shape(client, Qt::red);
  end_marker_->setObjectName("endMarker");
  start_marker_ = new Shape(client, QColor(0, 128, 0));
  start_marker_->setObjectName("startMarker");
  for (Shape* marker : {end_marker_, start_marker_}) {
    anchors_->Place(marker, QRect(ExportRange::kDesignLeft, kMarkerTop, 6, 6),
                    kAnchorLeft | kAnchorTop);
    marker->hide();
  }

  progress_bar_ = new ProgressBar(client);
  progress_bar_->setObjectName("progressBar");
  anchors_->Place(progress_bar_, QRect(4, 360, 465, 14),
                  kAnchorLeft | kAnchorRight | kAnchorBottom);
  SetHint(progress_bar_,
          "Left-click and drag to move slider.\n\rRight-click to set 'avi export' end-marker.");

  control_panel_ = new QFrame(client);
  control_panel_->setObjectName("controlPanel");
  control_panel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  anchors_->Place(control_panel_, QRect(0, 384, 476, 66),
                  kAnchorLeft | kAnchorRight | kAnchorBottom);

  // The second panel names an export's codec: wide enough for the longest.
  const int codec_panel =
      std::max(50, QFontMetrics(font()).horizontalAdvance("Full Frames (Uncompressed)") + 12);
  status_bar_ = new StatusBar(client, {300, codec_panel});
  status_bar_->setObjectName("statusBar");
  anchors_->AlignBottom(status_bar_, kStatusBarHeight);

  PanelLabel(control_panel_, "openLabel", "OPEN", 16);
  PanelLabel(control_panel_, "homeLabel", "HOME", 72);
  PanelLabel(control_panel_, "backLabel", "BACK", 108);
  PanelLabel(control_panel_, "runLabel", "RUN", 156);
  PanelLabel(control_panel_, "pauseLabel", "PAUSE", 187);
  PanelLabel(control_panel_, "forwardLabel", "FWD", 240);
  PanelLabel(control_panel_, "endLabel", "END", 278);
  PanelLabel(control_panel_, "frameDelayLabel", "FRAMES msec", 328);
  PanelLabel(control_panel_, "snapshotLabel", "SNAP", 423);

  rate_label_ = new QLabel("fps", control_panel_);
  rate_label_->setObjectName("rateLabel");
  rate_label_->setTextFormat(Qt::PlainText);
  rate_label_->move(336, 4);
  rate_label_->adjustSize();

  frame_delay_box_ = new SpinEdit(control_panel_);
  frame_delay_box_->setObjectName("frameDelayBox");
  frame_delay_box_->setGeometry(328, 20, 81, 23);
  frame_delay_box_->setRange(Player::kShortestDelay, Player::kLongestDelay);
  frame_delay_box_->setValue(100);
  frame_delay_box_->setFocusPolicy(Qt::StrongFocus);
  SetHint(frame_delay_box_, "Set delay between showing each frame");
}

void MainWindow::BuildButtons() {
  open_button_ = Button(control_panel_, "openButton", 12, "Open dialogue to select a movie");
  open_button_->setIcon(OpenButtonFace());
  open_button_->setIconSize(QSize(24, 22));

  home_button_ = Button(control_panel_, "homeButton", 68, "Reset movie to beginning");
  TextFace(home_button_, "<<", 19);
  back_button_ = Button(control_panel_, "backButton", 108,
                        "Jog back one frame.\n\rHold down to fast-reverse.");
  TextFace(back_button_, "<", 19);

  run_button_ = Button(control_panel_, "runButton", 152, "Run movie");
  run_button_->setIcon(RunButtonFace());
  run_button_->setIconSize(QSize(21, 22));
  pause_button_ = Button(control_panel_, "pauseButton", 188, "Pause movie");
  TextFace(pause_button_, "||", 15);
  // Exactly one of the two is down; the player says which.
  auto* group = new QButtonGroup(this);
  group->setExclusive(true);
  for (SpeedButton* b : {run_button_, pause_button_}) {
    b->setCheckable(true);
    group->addButton(b);
  }

  forward_button_ = Button(control_panel_, "forwardButton", 236,
                           "Jog forward one frame.\n\rHold down to fast-forward.");
  TextFace(forward_button_, ">", 19);
  end_button_ = Button(control_panel_, "endButton", 272, "Fast forward movie to the end");
  TextFace(end_button_, ">>", 19);

  snapshot_button_ = Button(control_panel_, "snapshotButton", 420, "Take a snapshot of a frame");
  snapshot_button_->setIcon(SnapButtonFace());
  snapshot_button_->setIconSize(QSize(28, 28));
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
  export_action_ = Item(export_menu_, "exportAction", "Export file as .AVI");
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
