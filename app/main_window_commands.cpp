// The commands of the menus and of the buttons that open a dialog: open,
// snapshot, help, about, the version message, the file associations.
#include <QFile>

#include "app/command_failures.h"
#include "app/live/live_camera.h"
#include "app/main_window.h"
#include "export/frame_rate_dialog.h"
#include "help/help_window.h"
#include "movie/player/player.h"
#include "platform/file_messages.h"
#include "platform/file_name.h"
#include "platform/read_only_file.h"
#include "platform/shell_folders.h"
#include "platform/whole_file.h"
#include "shell/associations_dialog.h"
#include "ui/error_box.h"
#include "ui/small_windows.h"

namespace velmora {

void MainWindow::OpenChosenMovie() {
  const std::optional<QString> chosen = CurrentDialogs().OpenFileName(this, open_request_);
  if (chosen) RunCommand(Command::kOpen, [&] { OpenMovie(*chosen); });
}

void MainWindow::OpenMovie(const QString& file_name) {
  CloseCamera();
  player_->Open(file_name);
}

// Only the first argument counts, and only when it names an existing file
// or a camera's address.
void MainWindow::OpenCommandLineMovie() {
  if (options_.arguments.size() < 2) return;
  const QString& name = options_.arguments[1];
  if (IsCameraAddress(name)) {
    OpenCamera(name, {});
  } else if (FileExists(FileNameBytes(name))) {
    OpenMovie(name);
  }
}

// The frame's bytes exactly as they came from the movie. Playback waits for
// the dialog, and stays paused when the file cannot be written.
void MainWindow::TakeSnapshot() {
  const bool was_playing = player_->SuspendPlayback();
  // A live picture moves on while the dialog is open: the one asked for is
  // the one on screen now.
  const QByteArray live =
      ShowsLive() && live_->ShownFrame() != nullptr ? live_->ShownFrame()->bytes : QByteArray();
  snapshot_request_.initial_folder = QFile::decodeName(DocumentsFolder().c_str());
  const std::optional<QString> chosen = CurrentDialogs().SaveFileName(this, snapshot_request_);
  if (chosen) {
    const QString name = WithDefaultSuffix(*chosen, snapshot_request_.default_suffix);
    snapshot_request_.remembered_name = name;
    std::span<const std::uint8_t> bytes;
    if (!live.isEmpty()) {
      bytes = {reinterpret_cast<const std::uint8_t*>(live.constData()),
               static_cast<std::size_t>(live.size())};
    } else if (const JpegPicture* picture = player_->Picture()) {
      // What arrived from a camera is saved whole, as the camera sent it.
      bytes = live_ ? picture->stored_bytes() : picture->bytes();
    }
    if (!bytes.empty()) {
      try {
        WriteWholeFile(FileNameBytes(name), bytes);
      } catch (const FileWriteError& error) {
        throw std::runtime_error(CannotFileMessage(error));
      }
    }
  }
  player_->RestorePlayback(was_playing);
}

void MainWindow::ShowHelp() {
  ShowModalAt(*help_window_, *this, QPoint(10, 30));
}

void MainWindow::ShowAbout() {
  ShowNotice(QString(kVersionLine) + "\n\r\n\rConfiguration settings location:\n\r" +
             settings_place_.root + "/Settings");
}

void MainWindow::ShowVersion() {
  ShowNotice(kVersionLine);
}

void MainWindow::ShowFrameRate() {
  ShowModalAt(*frame_rate_dialog_, *this, QPoint(50, 40));
}

void MainWindow::ShowAssociations() {
  ShowModalAt(*associations_dialog_, *this, QPoint(80, 50));
}

// Offered at start-up while the program has neither saved settings nor a
// registration: at most once per run.
void MainWindow::OfferAssociationsOnFirstRun() {
  const bool registered = associations_.IsRegistered();
  if (FileExists(QFile::encodeName(settings_place_.file).toStdString()) || registered) return;
  ShowAssociations();
}

}  // namespace velmora
