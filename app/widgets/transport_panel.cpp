/*
 * Builds the transport panel at fixed design coordinates: labels in a row at y 52, 33-pixel
 * buttons at y 12, the delay box and the rate label. Button clicks are passed on as request
 * signals. The jog buttons also report press and release through their SpeedButton callbacks, and
 * the delay box reports each change of its text as the typed number. setState, ShowDelay and
 * ShowHints only show what they are given.
 */
#include "app/widgets/transport_panel.h"

#include <QButtonGroup>
#include <QLabel>
#include <QMouseEvent>

#include "app/widgets/button_faces.h"
#include "app/widgets/hints.h"
#include "app/widgets/speed_button.h"
#include "app/widgets/spin_edit.h"
#include "ui/small_windows.h"

namespace velmora {
namespace {

QLabel* PanelLabel(QWidget* parent, const char* name, const QString& text, int left) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->setFont(PixelFont("Tahoma", 11, true));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
  label->setPalette(palette);
  // The label is moved before adjustSize, so it keeps its top-left corner and takes the size its
  // text needs.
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
  // The text-only style replaces the icon-only style that the SpeedButton constructor set.
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setText(text);
  button->setFont(PixelFont("Arial", pixels, true));
}

}  // namespace

TransportPanel::TransportPanel(QWidget* parent) : QFrame(parent) {
  setObjectName("controlPanel");
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // Both builders set the pointers that the connections below use, so they must run first.
  BuildLabels();
  BuildButtons();

  connect(open_button_, &QToolButton::clicked, this, &TransportPanel::openRequested);
  connect(home_button_, &QToolButton::clicked, this, &TransportPanel::homeRequested);
  connect(back_button_, &QToolButton::clicked, this, &TransportPanel::stepBackRequested);
  connect(forward_button_, &QToolButton::clicked, this, &TransportPanel::stepForwardRequested);
  connect(end_button_, &QToolButton::clicked, this, &TransportPanel::endRequested);
  connect(run_button_, &QToolButton::clicked, this, &TransportPanel::runRequested);
  connect(pause_button_, &QToolButton::clicked, this, &TransportPanel::pauseRequested);
  connect(snapshot_button_, &QToolButton::clicked, this, &TransportPanel::snapshotRequested);
  // Forward and back still emit their step signals on a click; the jog signals come in addition.
  ConnectJog(forward_button_, JogButton::kForward);
  ConnectJog(back_button_, JogButton::kBack);
  // The value is read from the text, not value(), so a number below the minimum is emitted as
  // typed, not clamped.
  frame_delay_box_->OnChange = [this] { emit delayTyped(frame_delay_box_->TypedValue()); };
}

// Held down, a jog button repeats its step; any mouse button counts, as the
// press and release reach the button before the click they may cause.
void TransportPanel::ConnectJog(SpeedButton* button, JogButton jog) {
  button->OnMouseDown = [this, jog](QMouseEvent* event) {
    // Whether the repeat is fast is decided by Shift at the moment of the press.
    emit jogPressed(jog, event->modifiers().testFlag(Qt::ShiftModifier));
  };
  button->OnMouseUp = [this, jog](QMouseEvent*) { emit jogReleased(jog); };
}

void TransportPanel::BuildLabels() {
  PanelLabel(this, "openLabel", "OPEN", 16);
  PanelLabel(this, "homeLabel", "HOME", 72);
  PanelLabel(this, "backLabel", "BACK", 108);
  PanelLabel(this, "runLabel", "RUN", 156);
  PanelLabel(this, "pauseLabel", "PAUSE", 187);
  PanelLabel(this, "forwardLabel", "FWD", 240);
  PanelLabel(this, "endLabel", "END", 278);
  PanelLabel(this, "frameDelayLabel", "FRAMES msec", 328);
  PanelLabel(this, "snapshotLabel", "SNAP", 423);

  rate_label_ = new QLabel("fps", this);
  rate_label_->setObjectName("rateLabel");
  rate_label_->setTextFormat(Qt::PlainText);
  rate_label_->move(336, 4);
  rate_label_->adjustSize();

  frame_delay_box_ = new SpinEdit(this);
  frame_delay_box_->setObjectName("frameDelayBox");
  frame_delay_box_->setGeometry(328, 20, 81, 23);
  frame_delay_box_->setRange(Player::kShortestDelay, Player::kLongestDelay);
  // OnChange is still empty here, so this first value emits no delayTyped.
  frame_delay_box_->setValue(100);
  // The box takes focus, unlike the buttons, as typing into it needs focus.
  frame_delay_box_->setFocusPolicy(Qt::StrongFocus);
  SetHint(frame_delay_box_, "Set delay between showing each frame");
}

void TransportPanel::BuildButtons() {
  open_button_ = Button(this, "openButton", 12, "Open dialogue to select a movie");
  open_button_->setIcon(OpenButtonFace());
  open_button_->setIconSize(QSize(24, 22));

  home_button_ = Button(this, "homeButton", 68, "Reset movie to beginning");
  TextFace(home_button_, "<<", 19);
  back_button_ =
      Button(this, "backButton", 108, "Jog back one frame.\n\rHold down to fast-reverse.");
  TextFace(back_button_, "<", 19);

  run_button_ = Button(this, "runButton", 152, "Run movie");
  run_button_->setIcon(RunButtonFace());
  run_button_->setIconSize(QSize(21, 22));
  pause_button_ = Button(this, "pauseButton", 188, "Pause movie");
  TextFace(pause_button_, "||", 15);
  // Exactly one of the two is down; the player says which.
  auto* group = new QButtonGroup(this);
  group->setExclusive(true);
  for (SpeedButton* b : {run_button_, pause_button_}) {
    // The buttons must be checkable for the exclusive group to keep only one of them down.
    b->setCheckable(true);
    group->addButton(b);
  }

  forward_button_ =
      Button(this, "forwardButton", 236, "Jog forward one frame.\n\rHold down to fast-forward.");
  TextFace(forward_button_, ">", 19);
  end_button_ = Button(this, "endButton", 272, "Fast forward movie to the end");
  TextFace(end_button_, ">>", 19);

  snapshot_button_ = Button(this, "snapshotButton", 420, "Take a snapshot of a frame");
  snapshot_button_->setIcon(SnapButtonFace());
  snapshot_button_->setIconSize(QSize(28, 28));
}

void TransportPanel::setState(const TransportState& state) {
  for (SpeedButton* button : {run_button_, pause_button_, home_button_, end_button_, back_button_,
                              forward_button_, snapshot_button_}) {
    button->setEnabled(state.movie_usable);
  }
  // An exclusive group will not uncheck its checked button directly. In either case it is the
  // setChecked(true) on the other button that moves the check.
  run_button_->setChecked(state.run_chosen);
  pause_button_->setChecked(!state.run_chosen);
  // The label is resized only when its text really changes.
  if (rate_label_->text() != state.rate_text) {
    rate_label_->setText(state.rate_text);
    rate_label_->adjustSize();
  }
}

void TransportPanel::ShowDelay(int milliseconds) {
  // Setting the value rewrites the text, so delayTyped is emitted with this value whenever it
  // differs from what the box showed.
  frame_delay_box_->setValue(milliseconds);
}

void TransportPanel::ShowHints(bool shown) {
  for (QWidget* control : std::initializer_list<QWidget*>{
           open_button_, home_button_, back_button_, run_button_, pause_button_, forward_button_,
           end_button_, snapshot_button_, frame_delay_box_}) {
    // ShowHint keeps each hint text, so hints can be turned back on later. The plain labels have
    // no hints and are left out.
    ShowHint(control, shown);
  }
}

}  // namespace velmora
