/*
 * Builds the export settings form: a codec list, a quality slider with its number beside it, and a
 * frames-per-second box, all seeded from the caller's choice and rate. Codecs this system's FFmpeg
 * lacks stay listed but disabled, and OK is off when none can be picked. Choice and
 * FramesPerSecond read the widgets back once the dialog closes.
 */
#include "export/video_export_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStandardItemModel>

namespace velmora {

VideoExportDialog::VideoExportDialog(const std::vector<VideoCodec>& codecs, VideoChoice choice,
                                     double frames_per_second, QWidget* parent)
    : QDialog(parent), codecs_(codecs) {
  setObjectName("videoExportDialog");
  setWindowTitle("Export Settings");
  auto* form = new QFormLayout(this);

  codec_ = new QComboBox(this);
  codec_->setObjectName("codec");
  // Ends as the caller's codec when present, else the first present codec, or -1 when none is
  // present.
  int first_present = -1;
  for (std::size_t i = 0; i < codecs_.size(); ++i) {
    const VideoCodecInfo& info = VideoCodecOf(codecs_[i]);
    const bool present = VideoEncoderPresent(codecs_[i]);
    QString text = QString::fromUtf8(info.name.data(), qsizetype(info.name.size()));
    if (!present) text += " (not in this system's FFmpeg)";
    codec_->addItem(text);
    // Disabling relies on the combo box's standard item model; for any other model the cast gives
    // null and the entry stays selectable.
    if (auto* model = qobject_cast<QStandardItemModel*>(codec_->model()); model && !present) {
      model->item(static_cast<int>(i))->setEnabled(false);
    }
    // Example: codecs A (absent), B, C with C chosen: B sets 1, then C matches and sets 2. A
    // chosen codec that is absent never overrides.
    if (present && (first_present < 0 || codecs_[i] == choice.codec)) {
      first_present = static_cast<int>(i);
    }
  }
  // With none present, the first entry is shown and OK is disabled below.
  codec_->setCurrentIndex(std::max(first_present, 0));
  form->addRow("Codec", codec_);

  quality_ = new QSlider(Qt::Horizontal, this);
  quality_->setObjectName("quality");
  quality_->setRange(0, 100);
  quality_->setValue(choice.quality);
  auto* quality_value = new QLabel(QString::number(choice.quality), this);
  connect(quality_, &QSlider::valueChanged, quality_value,
          [quality_value](int value) { quality_value->setNum(value); });
  auto* quality_row = new QHBoxLayout;
  quality_row->addWidget(quality_);
  quality_row->addWidget(quality_value);
  form->addRow("Quality", quality_row);

  rate_ = new QDoubleSpinBox(this);
  rate_->setObjectName("framesPerSecond");
  rate_->setRange(1, 240);
  rate_->setDecimals(3);
  rate_->setValue(frames_per_second);
  form->addRow("Frames per second", rate_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("okButton");
  buttons->button(QDialogButtonBox::Ok)->setEnabled(first_present >= 0);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
}

VideoChoice VideoExportDialog::Choice() const {
  const int index = codec_->currentIndex();
  // An empty codec list leaves the index at -1, so H.264 is returned instead of indexing out of
  // range.
  return {index >= 0 ? codecs_[static_cast<std::size_t>(index)] : VideoCodec::kH264,
          quality_->value()};
}

double VideoExportDialog::FramesPerSecond() const {
  return rate_->value();
}

}  // namespace velmora
