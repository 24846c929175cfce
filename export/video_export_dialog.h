#pragma once

#include <QDialog>
#include <vector>

#include "export/frame_rate.h"
#include "export/video_sink.h"

class QComboBox;
class QDoubleSpinBox;
class QSlider;

namespace velmora {

// A video kind's settings as its export starts: the codec, from those of
// the kind (one this system's FFmpeg lacks is shown, disabled, with the
// reason), the quality and the frames per second.
class VideoExportDialog : public QDialog {
  Q_OBJECT

 public:
  VideoExportDialog(const std::vector<VideoCodec>& codecs, VideoChoice choice,
                    double frames_per_second, QWidget* parent);

  VideoChoice Choice() const;
  double FramesPerSecond() const;

 private:
  std::vector<VideoCodec> codecs_;
  QComboBox* codec_ = nullptr;
  QSlider* quality_ = nullptr;
  QDoubleSpinBox* rate_ = nullptr;
};

}  // namespace velmora
