/*
 * Builds a dialog that offers the AVI codecs able to take a given frame size, with a quality
 * slider and optional key-frame and data-rate settings. The widgets are kept as members so that
 * Options() can read them after exec() has returned. Options() also checks the dialog's result, so
 * it gives a usable choice only when called after the dialog was accepted. Each widget gets an
 * object name, so it can be found by name.
 */
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/widgets/compression_dialog.h"

namespace velmora {
namespace {

// The range is set before the value, so a value above QSpinBox's default 0 to 99 range, such as
// 300, is not clamped first.
QSpinBox* NumberBox(QWidget* parent, const char* name, int minimum, int maximum, int value) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(name);
  box->setRange(minimum, maximum);
  box->setValue(value);
  return box;
}

}  // namespace

CompressionDialog::CompressionDialog(AviFrameSize size, QWidget* parent) : QDialog(parent) {
  setObjectName("compressionDialog");
  setWindowTitle("Video Compression");

  codecs_ = new QListWidget(this);
  codecs_->setObjectName("codecList");
  for (const AviCodec& codec : AviCodecs()) {
    // The uncompressed choice is listed whatever the size; every other codec is listed only when
    // AviCodecTakes accepts the size.
    if (codec.handler != kUncompressedFrames && !AviCodecTakes(codec.handler, size)) continue;
    auto* item = new QListWidgetItem(codec.name, codecs_);
    // The handler travels in the item's user role and is read back by Options().
    item->setData(Qt::UserRole, codec.handler);
  }
  // Selects the first listed codec, so accepting without a click still gives a choice.
  codecs_->setCurrentRow(0);

  quality_ = new QSlider(Qt::Horizontal, this);
  quality_->setObjectName("quality");
  quality_->setRange(0, 100);
  quality_->setValue(75);
  auto* quality_text = new QLabel(this);
  quality_text->setNum(quality_->value());
  // The label follows the slider as it moves; it was set once above for the starting 75.
  connect(quality_, &QSlider::valueChanged, quality_text, qOverload<int>(&QLabel::setNum));
  auto* quality_row = new QHBoxLayout;
  quality_row->addWidget(quality_);
  quality_row->addWidget(quality_text);

  key_frames_ = new QCheckBox("Key frame every", this);
  key_frames_->setObjectName("keyFrames");
  key_frames_->setChecked(true);
  key_frame_every_ = NumberBox(this, "keyFrameEvery", 1, 9999, 15);
  auto* key_row = new QHBoxLayout;
  key_row->addWidget(key_frames_);
  key_row->addWidget(key_frame_every_);
  key_row->addWidget(new QLabel("frames", this));

  data_rate_ = new QCheckBox("Data rate", this);
  data_rate_->setObjectName("dataRate");
  kilobytes_per_second_ = NumberBox(this, "kilobytesPerSecond", 1, 100000, 300);
  auto* rate_row = new QHBoxLayout;
  rate_row->addWidget(data_rate_);
  rate_row->addWidget(kilobytes_per_second_);
  rate_row->addWidget(new QLabel("KB/sec", this));

  auto* settings = new QFormLayout;
  settings->addRow("Compression quality:", quality_row);
  settings->addRow(key_row);
  settings->addRow(rate_row);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->setObjectName("buttons");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Compressor:", this));
  layout->addWidget(codecs_);
  layout->addLayout(settings);
  layout->addWidget(buttons);
}

AviCompressOptions CompressionDialog::Options() const {
  AviCompressOptions options;
  options.type = kStreamTypeVideo;
  const QListWidgetItem* chosen = codecs_->currentItem();
  // On cancel, or with an empty list, only the type is set and every other field stays as
  // AviCompressOptions starts it.
  if (result() != QDialog::Accepted || chosen == nullptr) return options;
  options.handler = chosen->data(Qt::UserRole).toUInt();
  // The slider's 0 to 100 is scaled by 100, so 75 gives 7500.
  options.quality = static_cast<std::uint32_t>(quality_->value()) * 100;
  options.flags = kCompressValid;
  // An unchecked box leaves its flag off and its number at the default.
  if (key_frames_->isChecked()) {
    options.flags |= kCompressKeyFrames;
    options.key_frame_every = static_cast<std::uint32_t>(key_frame_every_->value());
  }
  if (data_rate_->isChecked()) {
    options.flags |= kCompressDataRate;
    // Kilobytes are 1024 bytes here: 300 gives 307200 bytes per second.
    options.bytes_per_second = static_cast<std::uint32_t>(kilobytes_per_second_->value()) * 1024;
  }
  return options;
}

}  // namespace velmora
