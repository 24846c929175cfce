#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <vector>

#include "export/export_options.h"
#include "platform/avi_file.h"
#include "platform/dialogs.h"

class QWidget;

namespace velmora {

struct DecodedBitmap;
class ExportRange;
class Player;

// The export of the marked range to an AVI file. It drives the player: for
// each frame it steps forward, lets pending events run, and writes the
// picture now on screen, so the frame on screen is always the frame just
// written. Everything runs inside Export(); a stop or a close request only
// sets flags the export reads before its next frame.
class Exporter : public QObject {
  Q_OBJECT

 public:
  Exporter(Player& player, ExportRange& range, const ExportOptions& options, QWidget& window);
  ~Exporter() override;

  // "Export file as .AVI": returns when the export has ended.
  void Export();
  // "Stop Export": the export stops before its next frame.
  void RequestStop();
  // The close request: while an export runs, asks first. True when the
  // window may close; the export then stops before its next frame, without
  // its sound.
  bool AllowClose();

  bool Exporting() const { return exporting_; }
  // What the window shows of an export: its caption's mark, the codec's name
  // in the status bar, and whether the button panel can be used.
  bool CaptionMarked() const { return caption_marked_; }
  const QString& CodecText() const { return codec_text_; }
  bool ControlsEnabled() const { return controls_enabled_; }

 signals:
  void stateChanged();

 private:
  void CreateAvi(const QString& file_name, std::int32_t frames_per_second);
  void BuildAvi();
  void StopVideo();
  void Abandon();
  void ReleaseWriter();
  // "Error during Write to AVI File.", once an export.
  void ShowWriteError();
  bool ChooseCodec();
  // The picture on screen, decompressed; nullptr when there is none. Throws
  // the JpegError of a picture that cannot be decompressed.
  const DecodedBitmap* FrameBitmap();
  // A frame that could not be decompressed: its error box, and the export
  // ends as if abandoned, its file finished with the frames written.
  void EndAfter(const std::exception& error);
  void SetShown(bool caption_marked, const QString& codec_text, bool controls_enabled);

  Player& player_;
  ExportRange& range_;
  const ExportOptions& options_;
  QWidget& window_;
  FileDialogRequest save_request_;

  bool exporting_ = false;
  bool active_ = false;  // the writer counts as open
  bool stop_requested_ = false;
  bool cancelled_ = false;
  bool failed_ = false;  // ended without its completion message
  bool write_error_shown_ = false;
  QString file_name_;
  AviFileHandle file_;
  AviStreamHandle video_;
  AviStreamHandle compressed_;
  AviCompressOptions compress_options_;
  std::vector<std::uint8_t> format_buffer_;
  std::vector<std::uint8_t> pixel_buffer_;
  std::size_t pixel_offset_ = 0;
  std::int64_t sample_number_ = 1;

  bool caption_marked_ = false;
  QString codec_text_;
  bool controls_enabled_ = true;
};

}  // namespace velmora
