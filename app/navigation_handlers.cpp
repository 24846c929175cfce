// Stepping and seeking: the window's half of each navigation command.
#include <algorithm>

#include "app/error_box.h"
#include "app/main_window.h"
#include "app/widgets/progress_bar.h"
#include "app/widgets/shape.h"
#include "app/widgets/speed_button.h"
#include "movie/navigation.h"
#include "platform/read_only_file.h"

namespace velmora {

bool TForm1::HasMovie() const {
  return Movie.MovieStream != nullptr;
}

void TForm1::PutProgressOnBar() {
  const std::int64_t percent = ProgressPercent(Movie.CurrentPos, Movie.MovieSize);
  ProgressBar1->setValue(
      static_cast<int>(std::clamp<std::int64_t>(percent, 0, ProgressBar1->maximum())));
}

void TForm1::Pause() {
  btnStop->setChecked(true);
  tmrFrames->SetEnabled(false);
}

void TForm1::btnJogForwardClick() {
  if (!HasMovie()) return;
  FrameStream frame = ForwardStep(Movie);
  PutProgressOnBar();
  IgnoreErrors([&] { ShowFrame(std::move(frame)); });
}

void TForm1::btnJogBackClick() {
  if (!HasMovie()) return;
  FrameStream frame = BackStep(Movie);
  PutProgressOnBar();
  IgnoreErrors([&] { ShowFrame(std::move(frame)); });
}

void TForm1::btnHomeClick() {
  if (!HasMovie()) return;
  FrameStream frame = HomeStep(Movie);
  PutProgressOnBar();
  ShowFrame(std::move(frame));  // a failure leaves playback running
  Pause();
}

void TForm1::btnEndClick() {
  tmrFrames->SetEnabled(false);
  IgnoreErrors([&] {
    if (!HasMovie()) return;
    FrameStream frame = EndStep(Movie);
    PutProgressOnBar();
    ShowFrame(std::move(frame));
  });
  Pause();
}

void TForm1::ProgressBar1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers keys, int x, int) {
  if (!FileExists(Movie.MovieFileName) || !HasMovie()) return;
  Movie.MovieSize = Movie.MovieStream->Size();
  const bool plain = (button == Qt::LeftButton || button == Qt::MiddleButton) &&
                     !(keys & (Qt::ShiftModifier | Qt::ControlModifier));
  if (!plain) return;  // the end-marker press of the export range, which does not seek
  Seek(x);
}

void TForm1::ProgressBar1MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers, int x, int) {
  if (!FileExists(Movie.MovieFileName) || !HasMovie() || !(buttons & Qt::LeftButton)) return;
  Movie.MovieSize = Movie.MovieStream->Size();
  Seek(x);
}

void TForm1::Seek(int x) {
  // The start marker follows the pointer without limit, while the bar,
  // which keeps the mouse during a drag, holds within 0 to 100.
  ShapeStart->move(x + 3, ShapeStart->y());
  ProgressBar1->setValue(BarPositionAt(x, ProgressBar1->width()));
  Movie.CurrentPos = OffsetAtBarPosition(ProgressBar1->value(), Movie.MovieSize);
  Pause();
  SkipToFrameBoundary(Movie, Movie.CurrentPos);
  tmrFramesTimer();
}

}  // namespace velmora
