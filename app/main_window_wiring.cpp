// Ties each control to the command it asks for, and the player's and the
// export range's state to the controls that show it.
#include <QAction>
#include <QMenu>
#include <QMouseEvent>

#include "app/command_failures.h"
#include "app/live/live_camera.h"
#include "app/main_window.h"
#include "app/widgets/image_view.h"
#include "app/widgets/movie_bar.h"
#include "app/widgets/status_bar.h"
#include "app/widgets/transport_panel.h"
#include "export/export_controller.h"
#include "export/export_range.h"
#include "export/frame_rate_dialog.h"
#include "movie/navigation.h"
#include "movie/player/player.h"
#include "shell/associations_dialog.h"
#include "ui/error_box.h"

namespace velmora {
// Only the step, home, snapshot, version and associations actions go through RunCommand with a
// Command naming them. Run, pause, end and the jog calls go to the player directly. `player` and
// `panel` are references captured by the lambdas, so they stay usable only while `player_` and
// `transport_panel_` outlive these connections.
void MainWindow::ConnectControls() {
  Player& player = *player_;
  TransportPanel& panel = *transport_panel_;
  connect(&panel, &TransportPanel::openRequested, this, [this] { OpenChosenMovie(); });
  // A live camera's picture is always the newest: a step back, a pause or
  // the first frame leaves it for what arrived, and END comes back to it.
  connect(&panel, &TransportPanel::stepForwardRequested, this, [this, &player] {
    // The test is ShowsLive(), not live_ as in the END handler.
    if (!ShowsLive()) RunCommand(Command::kStepForward, [&] { player.StepForward(); });
  });
  connect(&panel, &TransportPanel::stepBackRequested, this, [this, &player] {
    LeaveLive();
    RunCommand(Command::kStepBack, [&] { player.StepBack(); });
  });
  connect(&panel, &TransportPanel::homeRequested, this, [this, &player] {
    LeaveLive();
    // When offset 0 lies before what has arrived, the arrived frames are shown from their start
    // instead of asking the player for its first frame.
    if (BeforeArrived(0)) {
      ShowArrivedFrom(0);
    } else {
      RunCommand(Command::kHome, [&] { player.Home(); });
    }
  });
  connect(&panel, &TransportPanel::endRequested, this, [this, &player] {
    // END tests live_, not ShowsLive(), so with a camera it returns to the live picture even after
    // a step back or pause has left it.
    if (live_) {
      GoLive();
    } else {
      // Called directly, not through RunCommand.
      player.End();
    }
  });
  connect(&panel, &TransportPanel::runRequested, this, [this, &player] {
    if (!ShowsLive()) player.Run();
  });
  connect(&panel, &TransportPanel::pauseRequested, this, [this, &player] {
    LeaveLive();
    player.Pause();
  });
  connect(&panel, &TransportPanel::snapshotRequested, this,
          [this] { RunCommand(Command::kSnapshot, [this] { TakeSnapshot(); }); });
  // Delay changes and jog releases reach the player with no live check; only the jog press decides
  // whether to leave the live picture.
  connect(&panel, &TransportPanel::delayTyped, &player, &Player::SetDelay);
  connect(&panel, &TransportPanel::jogPressed, this,
          [this, &player](JogButton button, bool shift_held) {
            // Only a forward jog is dropped while live; a back jog first leaves the live picture.
            if (ShowsLive() && button == JogButton::kForward) return;
            LeaveLive();
            player.PressJog(button, shift_held);
          });
  connect(&panel, &TransportPanel::jogReleased, &player, &Player::ReleaseJog);

  connect(movie_bar_, &MovieBar::seekRequested, this, &MainWindow::SeekTo);
  connect(movie_bar_, &MovieBar::endMarkerRequested, this, &MainWindow::PlaceEndMarker);
  // The order of the markers is judged only when the bar is released, after any drag has ended.
  connect(movie_bar_, &MovieBar::released, this, &MainWindow::CheckMarkersInOrder);

  // The lambda captures nothing; any button but the right one is ignored.
  status_bar_->OnMouseDown = [](QMouseEvent* e) {
    if (e->button() != Qt::RightButton) return;
    RunCommand(Command::kVersion, [] { ShowVersion(); });
  };
  connect(associations_dialog_, &AssociationsDialog::okClicked, this, [this] {
    RunCommand(Command::kAssociations, [this] { associations_dialog_->Apply(); });
  });
  // The chosen rate is only stored in settings_; nothing else is updated here.
  connect(frame_rate_dialog_, &FrameRateDialog::framesPerSecondChosen, this,
          [this](int frames_per_second) { settings_.frames_per_second = frames_per_second; });
}

void MainWindow::ConnectState() {
  Player& player = *player_;
  connect(&player, &Player::movieChanged, this, [this] {
    if (live_) {
      // Status panel 0 shows the camera's status when live and the movie's file name otherwise;
      // the controls are refreshed in both cases.
      ShowCameraStatus();
    } else {
      status_bar_->SetPanelText(0, player_->FileName());
    }
    UpdateControls();
  });
  connect(&player, &Player::pictureChanged, picture_view_, &ImageView::ShowNewFrame);
  // QProgressBar ignores values outside its range, so a position out of range leaves the bar where
  // it was.
  connect(&player, &Player::barPositionChanged, movie_bar_, &QProgressBar::setValue);
  connect(&player, &Player::rateTextChanged, this, [this] { UpdateControls(); });
  connect(&player, &Player::playbackChanged, this, [this] { UpdateControls(); });
  connect(&player, &Player::failed, this, &MainWindow::ShowFailure);
  connect(export_range_, &ExportRange::markersChanged, this, [this] { ShowMarkers(); });
  connect(export_controller_, &ExportController::stateChanged, this, [this] { UpdateControls(); });
  // Failures from the player and from the export controller share one handler.
  connect(export_controller_, &ExportController::failed, this, &MainWindow::ShowFailure);
}

// A seek moves the start marker with the pointer, wherever it is.
void MainWindow::SeekTo(BarPlace place) {
  if (!player_->HasMovie() || !player_->MovieFileExists()) return;
  LeaveLive();
  // The start marker follows the pointer before the check below, so it moves even when arrived
  // frames are shown instead of seeking.
  export_range_->FollowPointer(place.x);
  // The size is refreshed before the pointer's place is turned into a byte offset, so the offset
  // matches the movie's present size.
  player_->RefreshMovieSize();
  if (BeforeArrived(
          OffsetAtBarPosition(BarPositionAt(place.x, place.width), player_->MovieSize()))) {
    ShowArrivedFrom(0);
    return;
  }
  // The player gets the raw x and width, not the offset computed for the check above.
  player_->SeekTo(place.x, place.width);
}

void MainWindow::PlaceEndMarker(BarPlace place) {
  if (!player_->HasMovie() || !player_->MovieFileExists()) return;
  player_->RefreshMovieSize();
  // PlaceEnd judges against the player's current position, and a false result only brings a
  // notice.
  if (!export_range_->PlaceEnd(place.x, place.width, player_->MovieSize(), player_->CurrentPos())) {
    ShowNotice("End point must be after Start point.");
  }
}

// Catches a start moved past the end marker by a click or a drag.
void MainWindow::CheckMarkersInOrder() {
  if (export_range_->Reversed(player_->CurrentPos())) {
    ShowNotice("End point must be after Start point.");
  }
}

// No frame is read: the picture stays until the next step.
void MainWindow::RestoreLastSelection() {
  // Restore runs first, so last() gives the selection it brought back; the player returns to that
  // start and progress.
  export_range_->Restore();
  const ExportRange::Selection& last = export_range_->last();
  player_->ReturnTo(last.start_pos, last.progress);
}

}  // namespace velmora
