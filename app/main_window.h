#pragma once

#include <QMainWindow>
#include <QStringList>
#include <QUrl>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/camera_memory.h"
#include "app/menu_action.h"
#include "app/settings.h"
#include "camera/camera_link.h"
#include "export/export_kinds.h"
#include "movie/player/command.h"
#include "platform/dialogs.h"
#include "platform/file_associations.h"

class QAction;
class QFrame;
class QMenu;

namespace velmora {

class AnchorLayout;
class AssociationsDialog;
class ExportRange;
class ExportController;
class FrameRateDialog;
class HelpWindow;
class LiveCamera;
class OpenCameraDialog;
class ImageView;
class Player;
class MovieBar;
class StatusBar;
class TransportPanel;
struct BarPlace;

// What the program starts with.
struct StartOptions {
  QStringList arguments;                    // the command line; its first argument may name a movie
  std::string program_path;                 // the program as the file associations name it
  std::optional<std::int64_t> scan_window;  // given on the command line, over the setting
};

// The main window: a view of the player and the export range. Its controls
// ask for commands; what they show comes from the player's and the range's
// state. Every control carries its role as its object name.
class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Builds the window, loads the settings and opens the movie the command
  // line names. A failure on the way is shown in the default error box and
  // the window is shown all the same.
  explicit MainWindow(StartOptions options);
  ~MainWindow() override;

  Player& player() { return *player_; }
  ExportRange& export_range() { return *export_range_; }
  ExportController& export_controller() { return *export_controller_; }
  const SettingsPlace& settings_place() const { return settings_place_; }
  const QString& tutorial_address() const { return settings_.tutorial_address; }
  // The camera open in the window; nullptr while none is.
  LiveCamera* live_camera() { return live_.get(); }
  // The camera's picture is the live one, not a step back through it.
  bool ShowsLive() const { return live_ && live_view_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  static constexpr QSize kClientSize{476, 472};
  static constexpr QSize kSmallestClientSize{474, 472};
  static constexpr int kStatusBarHeight = 19;

  void BuildControls(QWidget* client);
  // The menus' table; its rows reach into the window's commands and state.
  static std::span<const MenuAction> MenuTable();
  void BuildMenus();
  void ConnectMenus();
  void ConnectControls();
  void ConnectState();

  // The one place that sets what is enabled and checked.
  void UpdateControls();
  // The Export menu's commands, as they stand each time it opens.
  void UpdateExportMenu();
  void UpdateFileMenu();
  void UpdateMenuChecks();
  bool MayExport() const;
  void ShowFailure(Command command, const QString& text);
  void ShowMarkers();
  void ApplyHintSwitch();
  void FitPicture();

  void OpenChosenMovie();
  void OpenCommandLineMovie();
  void OpenMovie(const QString& file_name);

  // A live camera: watching it, stepping back through what arrived, and
  // recording it.
  void OpenChosenCamera();
  void AskForCamera(OpenCameraDialog& dialog);
  void OpenCamera(const QString& address, CameraLogin login);
  void CloseCamera();
  void CameraFrameKept();
  void CameraStopped(CameraEnd end, const QString& reason);
  void ShowCameraStatus();
  // From the live picture to the same frame in what arrived, for a step,
  // a pause or a seek; and back.
  void LeaveLive();
  void GoLive();
  void ShowArrivedFrom(std::int64_t offset);
  // Where a camera's oldest frames were, which are no longer kept.
  bool BeforeArrived(std::int64_t offset) const;
  bool MayRecord() const;
  void ToggleRecording();
  void SaveCameras();
  void TakeSnapshot();
  void ShowHelp();
  void ShowAbout();
  static void ShowVersion();
  void ShowAssociations();
  void OfferAssociationsOnFirstRun();
  void SeekTo(BarPlace place);
  void PlaceEndMarker(BarPlace place);
  void CheckMarkersInOrder();
  void RestoreLastSelection();
  void ShowFrameRate();
  // True when the window may close.
  bool CloseRequest();

  StartOptions options_;
  SettingsPlace settings_place_;
  Settings settings_;
  FileAssociations associations_;
  Player* player_ = nullptr;
  ExportRange* export_range_ = nullptr;
  ExportController* export_controller_ = nullptr;
  bool hints_shown_ = true;
  std::set<Command> failures_shown_;  // whose box is open
  FileDialogRequest open_request_;
  CameraMemory camera_memory_;
  bool camera_memory_readable_ = true;
  std::unique_ptr<LiveCamera> live_;
  bool live_view_ = false;
  int cameras_opened_ = 0;  // which camera a late word is from
  QUrl camera_address_;     // as given, with its login: to ask again or trust
  CameraLogin camera_login_;
  FileDialogRequest snapshot_request_;

  std::unique_ptr<AnchorLayout> anchors_;
  QFrame* picture_frame_ = nullptr;
  ImageView* picture_view_ = nullptr;
  MovieBar* movie_bar_ = nullptr;
  TransportPanel* transport_panel_ = nullptr;
  StatusBar* status_bar_ = nullptr;

  // The menus and their entries, built from the table of them.
  struct MenuEntry {
    QAction* action;
    const MenuAction* row;
    const ExportKind* kind;  // an export kind's entry: which
  };
  std::map<MenuPlace, QMenu*> menus_;
  std::vector<MenuEntry> menu_entries_;

  HelpWindow* help_window_ = nullptr;
  AssociationsDialog* associations_dialog_ = nullptr;
  FrameRateDialog* frame_rate_dialog_ = nullptr;

  bool centred_ = false;
  bool activated_ = false;
};

}  // namespace velmora
