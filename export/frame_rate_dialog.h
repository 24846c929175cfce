#pragma once

#include <QDialog>

#include "export/export_options.h"

namespace velmora {

// The frame rate of exported AVI files. Its number box starts at 1 and
// keeps what it held when last closed: nothing sets it from the options.
// OK sets the options' rate; closing it any other way changes nothing.
class FrameRateDialog : public QDialog {
 public:
  FrameRateDialog(ExportOptions& options, QWidget* parent);
};

}  // namespace velmora
