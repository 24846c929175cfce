#pragma once

#include <QDialog>

#include "platform/avi_writer.h"

class QCheckBox;
class QListWidget;
class QSlider;
class QSpinBox;

namespace velmora {

// The compression options of an AVI stream: a codec from those that take
// the stream's pictures, its quality, a key frame every so many frames and
// a data rate.
class CompressionDialog : public QDialog {
 public:
  CompressionDialog(AviFrameSize size, QWidget* parent);

  // What was chosen; a handler of 0 unless the dialog was accepted.
  AviCompressOptions Options() const;

 private:
  QListWidget* codecs_ = nullptr;
  QSlider* quality_ = nullptr;
  QCheckBox* key_frames_ = nullptr;
  QSpinBox* key_frame_every_ = nullptr;
  QCheckBox* data_rate_ = nullptr;
  QSpinBox* kilobytes_per_second_ = nullptr;
};

}  // namespace velmora
