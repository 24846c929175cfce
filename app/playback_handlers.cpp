// Run, Pause, the frame delay and the jog buttons' auto-repeat.
#include <QLabel>
#include <QLocale>

#include "app/error_box.h"
#include "app/main_window.h"
#include "app/widgets/speed_button.h"
#include "app/widgets/spin_edit.h"
#include "movie/frame_rate_text.h"
#include "platform/keyboard.h"
#include "platform/read_only_file.h"

namespace velmora {
namespace {

// A held jog button repeats every 500 ms, or every 100 ms while Shift is down.
constexpr int kJogRepeatMilliseconds = 500;
constexpr int kFastJogRepeatMilliseconds = 100;

int JogRepeatInterval(bool shift) {
  return shift ? kFastJogRepeatMilliseconds : kJogRepeatMilliseconds;
}

}  // namespace

void TForm1::btnRunClick() {
  // The delay is read from the spin box on each Run. The timer starts only if the movie file
  // exists, but Run is checked in either case.
  tmrFrames->SetInterval(spFrames->TypedValue());
  tmrFrames->SetEnabled(FileExists(Movie.MovieFileName));
  btnRun->setChecked(true);
}

void TForm1::btnStopClick() {
  btnStop->setChecked(true);
  tmrFrames->SetEnabled(false);
}

void TForm1::tmrFramesTimer() {
  // Each tick is one forward step, and its errors are ignored so that playback goes on.
  IgnoreErrors([&] { btnJogForwardClick(); });
}

void TForm1::spFramesChange() {
  SetFrameDelay(spFrames->TypedValue());
}

void TForm1::SetFrameDelay(int milliseconds) {
  tmrFrames->SetInterval(milliseconds);
  // A delay that gives no rate leaves the label as it was.
  const auto text = FrameRateText(milliseconds, QLocale().decimalPoint().toStdString());
  if (!text) return;
  Label10->setText(QString::fromStdString(*text));
  // Resized so the label fits the new text.
  Label10->adjustSize();
}

void TForm1::JogPress(Timer& repeat, Qt::KeyboardModifiers keys) {
  repeat.SetInterval(JogRepeatInterval(keys.testFlag(Qt::ShiftModifier)));
  // The main timer is stopped while a jog repeats. WasRunning keeps its former state so that the
  // release can restore it.
  WasRunning = tmrFrames->Enabled();
  tmrFrames->SetEnabled(false);
  repeat.SetEnabled(true);
}

void TForm1::JogRelease(Timer& repeat) {
  repeat.SetEnabled(false);
  tmrFrames->SetEnabled(WasRunning);
}

void TForm1::btnJogForwardMouseDown(Qt::MouseButton, Qt::KeyboardModifiers keys) {
  JogPress(*tmrJogF, keys);
}

void TForm1::btnJogForwardMouseUp(Qt::MouseButton, Qt::KeyboardModifiers) {
  JogRelease(*tmrJogF);
}

void TForm1::tmrJogFTimer() {
  // Shift is read again at each tick, so pressing or letting go of Shift while holding the button
  // changes the speed from the next repeat.
  tmrJogF->SetInterval(JogRepeatInterval(ShiftIsDown()));
  // btnJogForwardClick already wraps ShowFrame in IgnoreErrors.
  btnJogForwardClick();
}

void TForm1::btnJogBackMouseDown(Qt::MouseButton, Qt::KeyboardModifiers keys) {
  JogPress(*tmrJogB, keys);
}

void TForm1::btnJogBackMouseUp(Qt::MouseButton, Qt::KeyboardModifiers) {
  JogRelease(*tmrJogB);
}

void TForm1::tmrJogBTimer() {
  tmrJogB->SetInterval(JogRepeatInterval(ShiftIsDown()));
  IgnoreErrors([&] { btnJogBackClick(); });
}

}  // namespace velmora
