#pragma once

#include <QMainWindow>
#include <QStringList>
#include <memory>

#include "movie/movie_state.h"
#include "platform/dialogs.h"
#include "platform/timer.h"

class QAction;
class QDialog;
class QFrame;
class QLabel;
class QMenu;

namespace velmora {

class AnchorLayout;
class ImageView;
class ProgressBar;
class Shape;
class SpeedButton;
class SpinEdit;
class StatusBar;

// The main window. Its controls and the movie state are open to every
// command of the program, as the handlers call one another directly.
class TForm1 : public QMainWindow {
 public:
  // Creates the window, stores it in Form1, then runs FormCreate with the
  // command line (its first argument may name a movie).
  static std::unique_ptr<TForm1> Create(const QStringList& arguments);
  ~TForm1() override;

  // Handlers.
  void FormCreate();
  void FormResize();
  void FormCloseQuery(bool& CanClose);
  void LoadSettings();
  void SaveSettings();
  void mnuShowHintClick();
  void Exit1Click();
  void mnuSetAssocClick();
  void Help2Click();
  void mnuAboutClick();
  void StatusBar1MouseDown(Qt::MouseButton button);
  void FormActivate();
  void btnOpenClick();
  void btnSnapClick();

  // Navigation. Each lets its errors go on; the callers below decide which
  // reach the default error box.
  void btnJogForwardClick();
  void btnJogBackClick();
  void btnHomeClick();
  void btnEndClick();
  void ProgressBar1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers keys, int x, int y);
  void ProgressBar1MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers keys, int x, int y);

  // Playback.
  void btnRunClick();
  void btnStopClick();
  void tmrFramesTimer();
  void spFramesChange();
  void btnJogForwardMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers keys);
  void btnJogForwardMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers keys);
  void tmrJogFTimer();
  void btnJogBackMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers keys);
  void btnJogBackMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers keys);
  void tmrJogBTimer();

  // The one open sequence; lets every error go on to its caller.
  void OpenMovie(const QString& file_name);
  // Loads the frame's bytes as the picture on Image1; throws on a bad header.
  void ShowFrame(FrameStream frame);

  // Controls, named as the window was designed.
  QFrame* Panel1 = nullptr;
  ImageView* Image1 = nullptr;
  Shape* ShapeEnd = nullptr;
  Shape* ShapeStart = nullptr;
  ProgressBar* ProgressBar1 = nullptr;
  QFrame* Panel2 = nullptr;
  StatusBar* StatusBar1 = nullptr;
  SpeedButton* btnOpen = nullptr;
  SpeedButton* btnHome = nullptr;
  SpeedButton* btnJogBack = nullptr;
  SpeedButton* btnRun = nullptr;
  SpeedButton* btnStop = nullptr;
  SpeedButton* btnJogForward = nullptr;
  SpeedButton* btnEnd = nullptr;
  SpeedButton* btnSnap = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* Label7 = nullptr;
  QLabel* Label8 = nullptr;
  QLabel* Label9 = nullptr;
  QLabel* Label10 = nullptr;
  SpinEdit* spFrames = nullptr;

  std::unique_ptr<Timer> tmrFrames;
  std::unique_ptr<Timer> tmrJogF;
  std::unique_ptr<Timer> tmrJogB;

  FileDialogRequest OpenDialog1;
  FileDialogRequest SavePictureDialog1;

  // Menus.
  QMenu* File1 = nullptr;
  QAction* Open1 = nullptr;
  QAction* mnuSetAssoc = nullptr;
  QAction* mnuShowHint = nullptr;
  QAction* Exit1 = nullptr;
  QMenu* mnuTools = nullptr;
  QAction* mnuExportAsAVI = nullptr;
  QAction* mnuStopExport = nullptr;
  QAction* mnuClear = nullptr;
  QAction* mnuRestoreLast = nullptr;
  QAction* mnuBeep = nullptr;
  QAction* mnuVidOpts = nullptr;
  QAction* SetAVIframespersecond1 = nullptr;
  QMenu* Help1 = nullptr;
  QAction* Help2 = nullptr;
  QAction* About1 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* mnuOpen = nullptr;
  QAction* mnuHelp = nullptr;
  QAction* mnuAbout = nullptr;

  MovieState Movie;

  // Settings, loaded at start and saved by a close that goes ahead.
  QString SettingsRoot;
  QString SettingsFile;
  QString TutorialUrl;
  std::int32_t AviFps = 1;

  // The AVI export's state, read by the close request.
  bool Exporting = false;
  bool ExportActive = false;
  bool StopRequested = false;
  bool ExportCancelled = false;
  bool WasRunning = false;  // whether playback ran when a jog button went down

  // The controls a movie enables, in the order the open sets them.
  std::vector<QWidget*> TransportControls() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  explicit TForm1(QStringList arguments);
  void BuildControls(QWidget* client);
  void BuildButtons();
  void BuildMenus();
  void ApplyHintSwitch();
  void LayOutClientArea();
  void ConnectHandlers();
  // Places one of the program's small windows at `offset` from this
  // window's corner and shows it modally; nothing when it was not created.
  void ShowModalAt(QDialog* dialog, QPoint offset);
  void SetFrameDelay(int milliseconds);
  void Pause();
  void PutProgressOnBar();
  // A movie named MovieFileName exists and its stream is open.
  bool HasMovie() const;
  void Seek(int x);
  void JogPress(Timer& repeat, Qt::KeyboardModifiers keys);
  void JogRelease(Timer& repeat);

  QStringList arguments_;
  std::unique_ptr<AnchorLayout> anchors_;
  bool centred_ = false;
  bool activated_ = false;
};

// The main window, set before its creation handler runs.
inline TForm1* Form1 = nullptr;

}  // namespace velmora
