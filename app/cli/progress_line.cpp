/*
 * Draws one status line on a terminal that overwrites itself. Update redraws at most every 100 ms,
 * showing the name, a bar, the frame count, the rate and the time left, fitted to the terminal's
 * width. Clear erases the line, and only if it was drawn.
 */
#include "app/cli/progress_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "app/cli/printable.h"

namespace velmora {
namespace {

constexpr qint64 kRedrawEvery = 100;  // ms
constexpr int kBarWidth = 20;
constexpr int kNarrowestBar = 5;
constexpr int kNameShown = 16;  // at least this much of a long name, where it can be

}  // namespace

ProgressLine::ProgressLine(std::FILE* terminal, QString name)
    : terminal_(terminal), name_(Printable(name)) {
  clock_.start();
}

int ProgressLine::Width() const {
  winsize size{};
  // Uses 80 columns when the terminal's width cannot be read.
  if (::ioctl(::fileno(terminal_), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    return size.ws_col;
  }
  return 80;
}

void ProgressLine::Update(int frames, double done) {
  const qint64 now = clock_.elapsed();
  // drawn_at_ starts negative, so the first call always draws.
  if (drawn_at_ >= 0 && now - drawn_at_ < kRedrawEvery) return;
  drawn_at_ = now;
  done = std::clamp(done, 0.0, 1.0);
  const double seconds = static_cast<double>(now) / 1000.0;
  const double rate = seconds > 0 ? frames / seconds : 0;
  // The time left is elapsed × (1 − done) / done: 10 s at 25% gives 30 s left.
  const QString left =
      done > 0 ? QString::number(std::ceil(seconds * (1 - done) / done), 'f', 0) + " s left" : "";
  const QString tail =
      QString("] %1 frames  %2 fps  %3").arg(frames).arg(rate, 0, 'f', 1).arg(left);
  // The line must never wrap, as a wrapped line cannot be drawn over: the
  // bar gives up room first, then the name its beginning.
  const int room = Width() - 1;
  const int name_wanted = std::min(static_cast<int>(name_.size()), kNameShown);
  // With 80 columns the room is 79; a 30-character tail and a 16-character name leave 79 − 30 − 2
  // − 16 = 31, which is clamped to 20.
  const int bar_width =
      std::clamp(room - static_cast<int>(tail.size()) - 2 - name_wanted, kNarrowestBar, kBarWidth);
  const int filled = static_cast<int>(bar_width * done);
  const QString figures = " [" + QString(filled, '#') + QString(bar_width - filled, ' ') + tail;
  QString line = name_;
  const int name_room = std::max(0, room - static_cast<int>(figures.size()));
  // The end of a long name is kept, behind an ellipsis; with room for one character or none, the
  // name is dropped.
  if (line.size() > name_room) line = name_room > 1 ? "…" + line.right(name_room - 1) : "";
  line = (line + figures).left(room);
  std::fprintf(terminal_, "\r\033[K%s", qPrintable(line));
  std::fflush(terminal_);
  shown_ = true;
}

void ProgressLine::Clear() {
  if (!shown_) return;
  std::fputs("\r\033[K", terminal_);
  std::fflush(terminal_);
  shown_ = false;
}

}  // namespace velmora
