// A live camera in the window: opening it, its live picture and status,
// stepping back through what arrived, and recording it.
#include <QFile>
#include <ctime>

#include "app/command_failures.h"
#include "app/live/live_camera.h"
#include "app/live/open_camera_dialog.h"
#include "app/main_window.h"
#include "app/widgets/image_view.h"
#include "app/widgets/movie_bar.h"
#include "app/widgets/status_bar.h"
#include "camera/stream_start.h"
#include "movie/movie_state.h"
#include "movie/player/player.h"
#include "platform/file_messages.h"
#include "platform/shell_folders.h"
#include "platform/whole_file.h"
#include "ui/error_box.h"

namespace velmora {

void MainWindow::OpenChosenCamera() {
  OpenCameraDialog dialog(camera_memory_.recent, this);
  AskForCamera(dialog);
}

void MainWindow::AskForCamera(OpenCameraDialog& dialog) {
  if (CurrentDialogs().ShowModal(dialog) != QDialog::Accepted) return;
  RunCommand(Command::kOpenCamera, [&] { OpenCamera(dialog.Address(), dialog.Login()); });
}

void MainWindow::OpenCamera(const QString& address, CameraLogin login) {
  if (!IsCameraAddress(address)) {
    throw std::runtime_error(
        ("\"" + address + "\" is no camera's address: one begins with http:// or https://.")
            .toStdString());
  }
  const QUrl url(address.trimmed());
  const QString kept = KeptAddress(url);
  if (login.trusted_certificate.isEmpty()) {
    if (const auto trusted = camera_memory_.trusted.find(kept);
        trusted != camera_memory_.trusted.end()) {
      login.trusted_certificate = trusted->second;
    }
  }
  CloseCamera();
  live_ = std::make_unique<LiveCamera>(url, login,
                                       QFile::decodeName(CacheFolder().c_str()) + "/velmorascope",
                                       camera_memory_.spool_cap);
  live_->SetViewSize(picture_view_->size());
  camera_address_ = url;
  camera_login_ = login;
  live_view_ = true;
  connect(live_.get(), &LiveCamera::frameKept, this, &MainWindow::CameraFrameKept);
  connect(live_.get(), &LiveCamera::pictureDecoded, this, [this] {
    if (live_view_) picture_view_->ShowNewFrameNow();
  });
  connect(live_.get(), &LiveCamera::statusChanged, this, &MainWindow::ShowCameraStatus);
  // From the loop: what it leads to may close this camera and open another.
  // By then another may have been opened, whose stop this is not.
  connect(
      live_.get(), &LiveCamera::stopped, this,
      [this, opened = ++cameras_opened_](CameraEnd end, const QString& reason) {
        if (live_ && opened == cameras_opened_) CameraStopped(end, reason);
      },
      Qt::QueuedConnection);
  connect(live_.get(), &LiveCamera::recordingEnded, this, [this](const QString& message) {
    ReportFailure(Command::kRecord, message);
    UpdateControls();
  });
  RememberCamera(camera_memory_, kept);
  SaveCameras();
  picture_view_->ShowNewFrame();
  movie_bar_->setValue(100);
  ShowCameraStatus();
  UpdateControls();
}

// The spool goes with the camera; the player lets go of it first.
void MainWindow::CloseCamera() {
  if (!live_) return;
  if (player_->FileName() == live_->SpoolPath()) player_->Close();
  live_.reset();
  live_view_ = false;
  player_->SetScanWindow(options_.scan_window.value_or(settings_.scan_window));
  status_bar_->SetPanelText(0, QString());
  status_bar_->Panel(0)->setToolTip(QString());
  UpdateControls();
}

// The first frame kept makes the spool the player's movie: stepping back,
// markers and exports work on what arrived as on any movie.
void MainWindow::CameraFrameKept() {
  // The player reads a whole frame in each window: a camera's may be larger
  // than a movie's usual ones.
  if (live_->LargestFrame() * 2 > player_->ScanWindow()) {
    player_->SetScanWindow(live_->LargestFrame() * 2);
  }
  if (player_->FileName() != live_->SpoolPath() || !player_->HasMovie()) {
    RunCommand(Command::kOpenCamera, [this] { player_->Open(live_->SpoolPath()); });
    ShowCameraStatus();
  }
  if (live_view_) movie_bar_->setValue(100);
}

void MainWindow::CameraStopped(CameraEnd end, const QString& reason) {
  UpdateControls();
  QUrl without_login = camera_address_;
  without_login.setUserInfo({});
  if (end == CameraEnd::kUntrusted) {
    const QString text = "The camera at " + live_->Shown() +
                         " has a certificate this system does not trust.\n\nIts SHA-256 "
                         "fingerprint is\n" +
                         reason + "\n\nTrust this certificate for this address?";
    if (!CurrentDialogs().Confirm(this, text, mapToGlobal(QPoint(40, 60)),
                                  ConfirmButtons::kYesCancel)) {
      return;
    }
    camera_memory_.trusted[KeptAddress(camera_address_)] = reason;
    CameraLogin login = camera_login_;
    login.trusted_certificate = reason;
    RunCommand(Command::kOpenCamera,
               [&] { OpenCamera(camera_address_.toString(QUrl::FullyEncoded), login); });
    return;
  }
  if (end == CameraEnd::kLogin) {
    OpenCameraDialog dialog(camera_memory_.recent, this);
    dialog.AskAgain(without_login.toString(QUrl::FullyEncoded),
                    camera_login_.user.isEmpty() ? camera_address_.userName() : camera_login_.user,
                    "The camera did not take this login (" + reason + "). Try again:");
    AskForCamera(dialog);
    return;
  }
  ReportFailure(Command::kCamera, live_->Shown() + ": " + reason);
}

void MainWindow::ShowCameraStatus() {
  if (!live_) return;
  const QString recording = live_->RecordingPath().isEmpty() ? QString() : "● REC  ";
  status_bar_->SetPanelText(0, recording + live_->Shown() + "  " + live_->StatusText());
  status_bar_->Panel(0)->setToolTip(live_->RecordingPath().isEmpty()
                                        ? live_->Shown()
                                        : live_->Shown() + "\nRecording to " +
                                              live_->RecordingPath());
}

void MainWindow::LeaveLive() {
  if (!ShowsLive() || !player_->HasMovie()) return;
  live_view_ = false;
  const DecodedLiveFrame* shown = live_->ShownFrame();
  ShowArrivedFrom(shown != nullptr ? shown->offset : live_->OldestOffset());
  UpdateControls();
}

// The frames before the oldest kept read as nothing: a step never lands there.
void MainWindow::ShowArrivedFrom(std::int64_t offset) {
  const std::int64_t at = std::max(offset, live_->OldestOffset());
  player_->RefreshMovieSize();
  player_->ReturnTo(at, static_cast<int>(ProgressPercent(at, player_->MovieSize())));
  RunCommand(Command::kStepForward, [this] { player_->StepForward(); });
  player_->Pause();
}

bool MainWindow::BeforeArrived(std::int64_t offset) const {
  return live_ && live_->OldestOffset() > 0 && offset < live_->OldestOffset();
}

void MainWindow::GoLive() {
  if (!live_ || live_view_) return;
  player_->Pause();
  live_view_ = true;
  movie_bar_->setValue(100);
  picture_view_->ShowNewFrameNow();
  UpdateControls();
}

bool MainWindow::MayRecord() const {
  return live_ && live_->State() != LiveCamera::Link::kStopped;
}

// Each recording goes to the folder chosen for the one before, which the
// person sees, and may change, in the folder dialog.
void MainWindow::ToggleRecording() {
  if (!live_) return;
  if (!live_->RecordingPath().isEmpty()) {
    live_->StopRecording();
    return;
  }
  if (!MayRecord()) return;
  FileDialogRequest request;
  request.folder = true;
  request.initial_folder = camera_memory_.recording_folder.isEmpty()
                               ? QFile::decodeName(DocumentsFolder().c_str())
                               : camera_memory_.recording_folder;
  const std::optional<QString> folder = CurrentDialogs().OpenFileName(this, request);
  if (!folder || !live_) return;
  camera_memory_.recording_folder = *folder;
  SaveCameras();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  live_->StartRecording(*folder + "/" +
                        QString::fromStdString(RecordingName(live_->Host().toStdString(), local)));
}

// A file that could not be read is never written over.
void MainWindow::SaveCameras() {
  if (!camera_memory_readable_) return;
  RunCommand(Command::kSaveCameras, [this] {
    try {
      SaveCameraMemory(CameraMemoryFile(settings_place_.file), camera_memory_);
    } catch (const FileWriteError& error) {
      throw std::runtime_error(CannotFileMessage(error));
    }
  });
}

}  // namespace velmora
