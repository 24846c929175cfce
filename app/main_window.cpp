#include "app/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

#include "app/command_failures.h"
#include "app/live/live_camera.h"
#include "app/picture_fit.h"
#include "app/widgets/anchor_layout.h"
#include "app/widgets/button_faces.h"
#include "app/widgets/hints.h"
#include "app/widgets/image_view.h"
#include "app/widgets/movie_bar.h"
#include "app/widgets/status_bar.h"
#include "app/widgets/transport_panel.h"
#include "export/export_controller.h"
#include "export/export_kinds.h"
#include "export/export_range.h"
#include "export/frame_rate_dialog.h"
#include "help/help_window.h"
#include "movie/player/player.h"
#include "platform/fonts.h"
#include "shell/associations_dialog.h"
#include "ui/small_windows.h"

namespace velmora {
namespace {

// The area below the menu bar; it lays the controls out whenever its size
// changes.
class ClientArea : public QWidget {
 public:
  explicit ClientArea(std::function<void()> on_resize) : on_resize_(std::move(on_resize)) {}

 protected:
  void resizeEvent(QResizeEvent*) override { on_resize_(); }

 private:
  std::function<void()> on_resize_;
};

}  // namespace

MainWindow::MainWindow(StartOptions options)
    : options_(std::move(options)), associations_(options_.program_path) {
  setObjectName("mainWindow");
  RegisterFontTwins();
  setWindowTitle("Velmorascope");
  setWindowIcon(ProgramIcon());
  setFont(PixelFont("Arial", 11));

  auto* client = new ClientArea([this] {
    anchors_->Apply(centralWidget()->size());
    FitPicture();
  });
  client->setAutoFillBackground(true);
  QPalette palette = client->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  client->setPalette(palette);
  client->setMinimumSize(kSmallestClientSize);
  setCentralWidget(client);
  BuildControls(client);
  BuildMenus();

  open_request_.name_filters = {"Movie JPEG Files (*.mjpg, *.mjpeg) (*.mjpg *.mjpeg)"};
  snapshot_request_.name_filters = {"JPEG Image File (*.jpg) (*.jpg)"};
  snapshot_request_.default_suffix = "jpg";
  snapshot_request_.confirm_overwrite = true;
  snapshot_request_.preview_pictures = true;

  // A movie named on the command line means the folder the program was
  // started in; the settings, which come next, move to their own.
  if (options_.arguments.size() > 1 && !options_.arguments[1].isEmpty() &&
      !IsCameraAddress(options_.arguments[1])) {
    options_.arguments[1] = QDir::current().absoluteFilePath(options_.arguments[1]);
  }
  // The settings make the settings folder the current directory, and hold
  // the frame delay the player starts with.
  settings_place_ = PrepareSettingsPlace();
  settings_ = LoadSettings(settings_place_.file);
  const std::optional<CameraMemory> cameras =
      LoadCameraMemory(CameraMemoryFile(settings_place_.file));
  camera_memory_readable_ = cameras.has_value();
  camera_memory_ = cameras.value_or(CameraMemory{});
  player_ = new Player(settings_.frame_delay, this);
  player_->SetScanWindow(options_.scan_window.value_or(settings_.scan_window));
  export_range_ = new ExportRange();
  export_range_->setParent(this);
  export_controller_ = new ExportController(
      *player_, *export_range_,
      [this] {
        return ExportOptions{settings_.show_compression_options, settings_.beep_when_complete,
                             settings_.frames_per_second};
      },
      *this);
  export_controller_->setParent(this);
  help_window_ = new HelpWindow(settings_.tutorial_address, this);
  associations_dialog_ = new AssociationsDialog(associations_, this);
  frame_rate_dialog_ = new FrameRateDialog(this);

  ConnectControls();
  ConnectMenus();
  ConnectState();
  transport_panel_->ShowDelay(player_->Delay());
  UpdateControls();

  resize(kClientSize.width(), kClientSize.height() + menuBar()->sizeHint().height());
  RunCommand(Command::kStartUp, [this] { OpenCommandLineMovie(); });
}

MainWindow::~MainWindow() = default;

void MainWindow::UpdateControls() {
  transport_panel_->setState(
      {player_->TransportEnabled(), ShowsLive() || player_->RunChosen(), player_->RateText()});
  transport_panel_->setEnabled(export_controller_->ControlsEnabled());
  QString title = "Velmorascope";
  if (live_) title += " - " + live_->Shown();
  if (live_ && !live_->RecordingPath().isEmpty()) title += "   [Recording]";
  if (export_controller_->CaptionMarked()) {
    title += "   [Exporting " + export_controller_->CaptionWords() + "]";
  }
  setWindowTitle(title);
  status_bar_->SetPanelText(1, export_controller_->CodecText());
  UpdateMenuChecks();
  UpdateFileMenu();
}

// The frames of a damaged recording fail one after another while the box
// is open and playback goes on: one box at a time for each command.
void MainWindow::ShowFailure(Command command, const QString& text) {
  if (!failures_shown_.insert(command).second) return;
  ReportFailure(command, text);
  failures_shown_.erase(command);
}

void MainWindow::ShowMarkers() {
  movie_bar_->ShowMarkers(export_range_->start(), export_range_->end());
}

void MainWindow::ApplyHintSwitch() {
  transport_panel_->ShowHints(hints_shown_);
  ShowHint(movie_bar_, hints_shown_);
}

void MainWindow::FitPicture() {
  picture_view_->setGeometry(FitPictureArea(picture_frame_->width(), picture_frame_->height()));
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (centred_) return;
  centred_ = true;
  if (const QScreen* screen = this->screen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

bool MainWindow::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate && !activated_) {
    activated_ = true;
    // After the activation has been handled: the prompt runs a modal loop.
    QTimer::singleShot(0, this, [this] {
      RunCommand(Command::kFirstRunPrompt, [this] { OfferAssociationsOnFirstRun(); });
    });
  }
  return QMainWindow::event(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (CloseRequest()) {
    event->accept();
  } else {
    event->ignore();
  }
}

bool MainWindow::CloseRequest() {
  if (!export_controller_->AllowClose()) return false;
  settings_.frame_delay = player_->Delay();
  if (!RunCommand(Command::kSaveSettings, [&] { SaveSettings(settings_place_.file, settings_); })) {
    return false;
  }
  // A running export still reads from the movie until it sees the stop.
  if (!export_controller_->Exporting()) player_->Close();
  // The camera goes, and its spool's name with it; a running export reads
  // on through the stream the player holds open.
  live_.reset();
  return true;
}

}  // namespace velmora
