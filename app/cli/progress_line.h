#pragma once

#include <QElapsedTimer>
#include <QString>
#include <cstdio>

namespace velmora {

// The bar a terminal shows during an export: the movie's name, the part of
// the range done, frames, rate and time left, fitted to the terminal's
// width and drawn at most ten times a second.
class ProgressLine {
 public:
  ProgressLine(std::FILE* terminal, QString name);

  // `done` is the part of the range written, 0 to 1.
  void Update(int frames, double done);
  // Takes the bar off the line.
  void Clear();

 private:
  int Width() const;

  std::FILE* terminal_;
  QString name_;
  QElapsedTimer clock_;
  qint64 drawn_at_ = -1;
  bool shown_ = false;
};

}  // namespace velmora
