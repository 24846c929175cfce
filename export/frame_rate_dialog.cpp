#include "export/frame_rate_dialog.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "ui/small_windows.h"

namespace velmora {

FrameRateDialog::FrameRateDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("frameRateDialog");
  setWindowTitle("Set AVI Frames Per Second");
  setFont(PixelFont("Arial", 11));
  // 351 x 210 outside, with the frame the windows were designed with: 8
  // pixels at the sides and bottom, a caption of 31 with the top edge.
  setFixedSize(351 - 16, 210 - 39);

  auto* panel = new QFrame(this);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setLineWidth(1);
  panel->setMidLineWidth(1);
  panel->setGeometry(4, 4, 325, 93);
  auto* label = new QLabel("AVI Frames per second", panel);
  label->move(28, 40);
  label->adjustSize();
  auto* rate = new QSpinBox(panel);
  rate->setObjectName("framesPerSecond");
  rate->setGeometry(156, 36, 77, 23);
  rate->setRange(1, 30);
  rate->setValue(1);

  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("okButton");
  ok->setGeometry(128, 120, 75, 25);
  connect(ok, &QPushButton::clicked, this, [this, rate] {
    emit framesPerSecondChosen(rate->value());
    accept();
  });
}

}  // namespace velmora
