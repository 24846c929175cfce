#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "export/export_options.h"
#include "movie/player/player.h"
#include "platform/avi_file.h"
#include "platform/dialogs.h"

class QWidget;

namespace velmora {

struct DecodedBitmap;
class ExportRange;

// The export of the marked range to an AVI file. It drives the player: for
// each frame it steps forward, lets pending events run, and writes the
// picture now on screen, so the frame on screen is always the frame just
// written. Everything runs inside Export(); a stop or a close request only
// sets flags the export reads before its next frame.
class Exporter : public QObject {
  Q_OBJECT

 public:
  // The options are asked for as the export needs them: the codec's dialog
  // as it starts, the sound as it ends.
  Exporter(Player& player, ExportRange& range, std::function<ExportOptions()> options,
           QWidget& window);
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
  // Frames of the last export that could not be loaded or decompressed, a
  // stretch without frames counting once.
  int DamagedFrames() const { return damaged_frames_; }
  // What the window shows of an export: its caption's mark, the codec's name
  // in the status bar, and whether the button panel can be used.
  bool CaptionMarked() const { return caption_marked_; }
  const QString& CodecText() const { return codec_text_; }
  bool ControlsEnabled() const { return controls_enabled_; }

 signals:
  void stateChanged();

 private:
  // The picture on screen as the export takes it: its pixels, or what its
  // decode said when it could not be decompressed; neither when there is
  // no picture.
  struct ScreenFrame {
    const DecodedBitmap* bitmap = nullptr;
    std::optional<QString> damage;
  };

  void CreateAvi(const QString& file_name, std::int32_t frames_per_second,
                 const DecodedBitmap* first);
  void BuildAvi();
  // The forward step as the export takes it; the new picture is decoded
  // at once, so that its failure is the export's to report, not a paint's.
  Stepped Step();
  ScreenFrame FrameOnScreen();
  // A damaged first frame: steps on through the range to the first frame
  // that decodes; nothing when none does.
  ScreenFrame FirstWholeFrame();
  // Writes the pixel buffer as the next sample.
  void WriteFrame();
  // A frame that cannot be decompressed: its error box, once an export.
  void NoteDamage(const QString& text);
  void StopVideo();
  void Abandon();
  void ReleaseWriter();
  // "Error during Write to AVI File.", once an export.
  void ShowWriteError();
  bool ChooseCodec();
  // Whatever else goes wrong: its error box, and the export ends as if
  // abandoned, its file finished with the frames written.
  void EndAfter(const std::exception& error);
  void SetShown(bool caption_marked, const QString& codec_text, bool controls_enabled);

  Player& player_;
  ExportRange& range_;
  std::function<ExportOptions()> options_;
  QWidget& window_;
  FileDialogRequest save_request_;

  bool exporting_ = false;
  bool active_ = false;  // the writer counts as open
  bool stop_requested_ = false;
  bool cancelled_ = false;
  bool failed_ = false;  // ended without its completion message
  bool write_error_shown_ = false;
  bool damage_shown_ = false;
  bool reached_end_ = false;  // nothing whole after the last frame
  bool in_stretch_ = false;   // passing bytes the step could only creep through
  bool stream_made_ = false;  // a compressed stream: the file is to take its place
  bool placed_ = false;       // this export's file stands at its name
  int damaged_frames_ = 0;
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
