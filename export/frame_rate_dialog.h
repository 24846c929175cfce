#pragma once

#include <QDialog>

namespace velmora {

// The frame rate of exported AVI files. Its number box starts at 1 and
// keeps what it held when last closed: nothing sets it from the settings.
// OK says the rate chosen; closing it any other way says nothing.
class FrameRateDialog : public QDialog {
  Q_OBJECT

 public:
  explicit FrameRateDialog(QWidget* parent);

 signals:
  void framesPerSecondChosen(int frames_per_second);
};

}  // namespace velmora
