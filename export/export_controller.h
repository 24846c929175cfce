#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <string_view>

#include "export/export_job.h"
#include "export/export_kinds.h"
#include "export/export_options.h"
#include "platform/dialogs.h"

class QWidget;

namespace velmora {

class ExportRange;
class FrameSink;
class Player;

// The window's side of an export: the commands of the Export menu and the
// close request, the save dialog and the codec's questions, and the texts,
// caption, status panel and sound an export's signals call for. The export
// itself is the job's; the file is the sink's.
class ExportController : public QObject {
  Q_OBJECT

 public:
  // The options are asked for as the export needs them: the codec's dialog
  // as it starts, the sound as it ends.
  ExportController(Player& player, ExportRange& range, std::function<ExportOptions()> options,
                   QWidget& window);
  ~ExportController() override;

  // "Export file as .AVI", or another kind's entry: returns when the export
  // has ended.
  void Export(const ExportKind& kind = ExportKinds().front());
  // "Stop Export": the export stops before its next frame.
  void RequestStop();
  // The close request: while an export runs, asks first. True when the
  // window may close; the export then stops before its next frame, without
  // its sound.
  bool AllowClose();

  bool Exporting() const { return job_.Running(); }
  int DamagedFrames() const { return job_.DamagedFrames(); }
  // What the window shows of an export: its caption's mark, the codec's name
  // in the status bar, and whether the button panel can be used.
  bool CaptionMarked() const { return caption_marked_; }
  const QString& CodecText() const { return codec_text_; }
  // What the caption says is being exported.
  QString CaptionWords() const { return kind_->caption_words; }
  bool ControlsEnabled() const { return controls_enabled_; }

 signals:
  void stateChanged();
  void failed(velmora::Command command, const QString& text);

 private:
  void ConnectJob();
  void SetShown(bool caption_marked, const QString& codec_text, bool controls_enabled);

  Player& player_;
  ExportRange& range_;
  std::function<ExportOptions()> options_;
  QWidget& window_;
  ExportJob job_;
  std::map<std::string_view, FileDialogRequest> requests_;  // by kind
  const ExportKind* kind_ = &ExportKinds().front();         // the last one chosen
  QString file_name_;
  // The video kinds' dialog offers again what was chosen last.
  VideoChoice video_choice_;
  std::optional<double> video_frames_per_second_;
  bool caption_marked_ = false;
  QString codec_text_;
  bool controls_enabled_ = true;
};

}  // namespace velmora
