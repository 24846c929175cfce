#pragma once

#include <QFrame>
#include <QString>

#include "movie/player/player.h"

class QLabel;

namespace velmora {

class SpeedButton;
class SpinEdit;

// What the transport panel shows of the player.
struct TransportState {
  bool movie_usable = false;  // the transport buttons and the snapshot work
  bool run_chosen = false;    // Run is down, else Pause
  QString rate_text = "fps";
};

// The panel of buttons under the movie: open, home, back, run, pause,
// forward, end, the frame delay and the snapshot. It says what the person
// asks for and shows the state it is given; it decides nothing itself.
class TransportPanel : public QFrame {
  Q_OBJECT

 public:
  explicit TransportPanel(QWidget* parent);

  void setState(const TransportState& state);
  // The delay the box shows, as the player starts with it.
  void ShowDelay(int milliseconds);
  void ShowHints(bool shown);

 signals:
  void openRequested();
  void homeRequested();
  void stepBackRequested();
  void stepForwardRequested();
  void endRequested();
  void runRequested();
  void pauseRequested();
  void snapshotRequested();
  // A jog button held down, with Shift for the fast repeat, and let go.
  void jogPressed(velmora::JogButton button, bool fast);
  void jogReleased(velmora::JogButton button);
  // The delay as typed, even outside its range.
  void delayTyped(int milliseconds);

 private:
  void BuildLabels();
  void BuildButtons();
  void ConnectJog(SpeedButton* button, JogButton jog);

  SpeedButton* open_button_ = nullptr;
  SpeedButton* home_button_ = nullptr;
  SpeedButton* back_button_ = nullptr;
  SpeedButton* run_button_ = nullptr;
  SpeedButton* pause_button_ = nullptr;
  SpeedButton* forward_button_ = nullptr;
  SpeedButton* end_button_ = nullptr;
  SpeedButton* snapshot_button_ = nullptr;
  QLabel* rate_label_ = nullptr;
  SpinEdit* frame_delay_box_ = nullptr;
};

}  // namespace velmora
