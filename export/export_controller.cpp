/*
 * Runs an export from the window's side: Export checks that a start point is marked, asks for a
 * file name with the kind's remembered save-dialog request, refuses the movie's own file, confirms
 * replacing an existing numbered set, and shows the codec dialog for video kinds. It then builds
 * the kind's sink and runs the job, which returns only when the export has ended. The job's
 * signals come back through ConnectJob into SetShown, which stores the caption mark, the codec
 * text and whether controls are enabled, then emits stateChanged for the window to read again.
 * RequestStop and AllowClose only flag the job; the running export acts on the flag before its
 * next frame.
 */
#include "export/export_controller.h"

#include <QFile>
#include <QWidget>
#include <chrono>
#include <thread>

#include "export/avi_sink.h"
#include "export/export_range.h"
#include "export/video_export_dialog.h"
#include "movie/player/player.h"
#include "platform/file_name.h"
#include "platform/read_only_file.h"
#include "platform/sound.h"
#include "ui/error_box.h"

namespace velmora {
namespace {

// The codec's questions, through the dialog seam.
class DialogCodecChooser : public CodecChooser {
 public:
  explicit DialogCodecChooser(QWidget& window) : window_(window) {}

  // The dialog fills the options in place; anything it leaves untouched keeps the defaults
  // AviCompressOptions starts with.
  AviCompressOptions Choose(AviFrameSize size) override {
    AviCompressOptions options;
    CurrentDialogs().ChooseCompression(&window_, size, options);
    return options;
  }
  bool FallBackToUncompressed() override {
    return CurrentDialogs().Confirm(
        &window_,
        "This compression codec may not work properly.\r\n\r\nPress 'OK' to default to 'Full "
        "frames (Uncompressed)' \n\rPress 'Cancel' to cancel the export.",
        window_.frameGeometry().topLeft() + QPoint(20, 150), ConfirmButtons::kOkCancel);
  }

 private:
  QWidget& window_;
};

}  // namespace

ExportController::ExportController(Player& player, ExportRange& range,
                                   std::function<ExportOptions()> options, QWidget& window)
    : player_(player), range_(range), options_(std::move(options)), window_(window), job_(player) {
  for (const ExportKind& kind : ExportKinds()) {
    // operator[] creates one request per kind key; Export later looks up the same entry, so each
    // kind keeps its own filter, suffix and remembered name between exports.
    FileDialogRequest& request = requests_[kind.key];
    request.name_filters = {kind.name_filter};
    request.default_suffix = kind.default_suffix;
    // A set of files is asked about once it is known to exist.
    request.confirm_overwrite = kind.existing == nullptr;
  }
  ConnectJob();
}

ExportController::~ExportController() = default;

void ExportController::ConnectJob() {
  // The sink's "format taken" flag becomes the caption mark, and the controls keep whatever
  // enabled state they already had.
  connect(&job_, &ExportJob::described, this, [this](const QString& text, bool format_taken) {
    SetShown(format_taken, text, controls_enabled_);
  });
  connect(&job_, &ExportJob::noticed, this, [this](ExportJob::Notice notice) {
    // A write error uses the current kind's own wording, for example the JPEG row's text; the
    // other notices use the shared NoticeText. kind_ points at the first kind from construction,
    // so it is never null here.
    ShowNotice(notice == ExportJob::Notice::kWriteError ? QString(kind_->write_error)
                                                        : NoticeText(notice));
  });
  connect(&job_, &ExportJob::failed, this, &ExportController::failed);
  // "Play sound when complete" counts as the export ends.
  connect(&job_, &ExportJob::completionSoundDue, this, [this] {
    // The options are read again at the end, so a change made while the export ran still counts.
    if (options_().beep_when_complete) PlayWarningSound();
  });
  // stopped can arrive twice in one export, once from a stop and again when Run ends; hiding the
  // range and enabling the controls a second time changes nothing.
  connect(&job_, &ExportJob::stopped, this, [this] {
    range_.Hide();
    SetShown(false, QString(), true);
  });
  connect(&job_, &ExportJob::stateChanged, this, &ExportController::stateChanged);
}

// Every change to what the window shows goes through here, so stateChanged fires on each call,
// even when the values are unchanged.
void ExportController::SetShown(bool caption_marked, const QString& codec_text,
                                bool controls_enabled) {
  caption_marked_ = caption_marked;
  codec_text_ = codec_text;
  controls_enabled_ = controls_enabled;
  emit stateChanged();
}

void ExportController::Export(const ExportKind& kind) {
  if (!range_.start().visible) {
    ShowNotice("Select the Start and End points for the exported avi file.");
    return;
  }
  FileDialogRequest& request = requests_[kind.key];
  const std::optional<QString> chosen = CurrentDialogs().SaveFileName(&window_, request);
  if (!chosen) return;
  const QString file_name = WithDefaultSuffix(*chosen, request.default_suffix);
  // The name is remembered before any later refusal or cancel, so the next dialog for this kind
  // offers it again.
  request.remembered_name = file_name;
  // Written over, the recording would be lost for a copy of part of it.
  if (SameFile(FileNameBytes(file_name), FileNameBytes(player_.FileName()))) {
    ShowNotice(file_name + " is the movie being exported; choose another name.");
    return;
  }
  bool replace_existing = false;
  // Only kinds with an existing-set check, such as the JPEG files, ask here; the other kinds rely
  // on the save dialog's own overwrite prompt. Cancelling returns before anything is written.
  if (kind.existing != nullptr) {
    if (const std::optional<std::string> first = kind.existing(FileNameBytes(file_name))) {
      replace_existing = CurrentDialogs().Confirm(
          &window_,
          FileNameFromBytes(*first) + " and the files numbered after it exist.\nReplace them?",
          window_.frameGeometry().topLeft() + QPoint(50, 100), ConfirmButtons::kYesCancel);
      if (!replace_existing) return;
    }
  }
  const ExportOptions options = options_();
  // The plain rate is frames per second over 1, for example 25 fps gives {25, 1}; a video kind may
  // replace it below.
  FrameRate rate{options.frames_per_second, 1};
  if (IsVideoKind(kind)) {
    VideoExportDialog dialog(KindVideoCodecs(kind), video_choice_,
                             // The AVI rate's setting starts at 1; a shared clip wants
                             // the command line's 25 unless chosen otherwise.
                             video_frames_per_second_.value_or(FrameRate{}.rate), &window_);
    if (CurrentDialogs().ShowModal(dialog) != QDialog::Accepted) return;
    video_choice_ = dialog.Choice();
    video_frames_per_second_ = dialog.FramesPerSecond();
    // If the chosen number gives no FrameRate, the options' rate stays.
    rate = FrameRateOf(*video_frames_per_second_).value_or(rate);
  }
  // kind_ is set before the job runs, so its signals during this export use this kind's texts.
  kind_ = &kind;
  range_.SaveLastSelection(player_.CurrentPos(), player_.BarPosition());
  // The panel is disabled for the whole run; the caption mark and codec text stay until the job
  // describes its sink.
  SetShown(caption_marked_, codec_text_, false);
  file_name_ = file_name;

  const std::string path = FileNameBytes(file_name_);
  // SinkRequest holds the chooser by reference; it is declared before the sink, so it outlives it.
  DialogCodecChooser chooser(window_);
  const std::unique_ptr<FrameSink> sink =
      kind.make_sink({.place = path,
                      .chooser = chooser,
                      .rate = rate,
                      .ask_for_codec = options.show_compression_options,
                      .video = video_choice_,
                      .replace_existing = replace_existing});
  // The frames after the one on screen, while the end of the window the
  // last step read lies before the range's end, wherever that is moved.
  job_.Run(*sink, {.write_frame_on_screen = false,
                   .end = [this] { return range_.end_pos(); },
                   .measure = ExportBounds::Measure::kStreamPosition,
                   .frame_limit = std::nullopt});
  // Controls come back after Run returns, whatever the outcome.
  SetShown(caption_marked_, codec_text_, true);
  if (job_.state() == ExportJob::State::kFinished) {
    // The sink is still alive here; for example, the JPEG set names its last file written, while
    // the other kinds name the file chosen.
    const QString named =
        kind.completion_names_last_file ? FileNameFromBytes(sink->Report().last_place) : file_name_;
    ShowNotice(QString(kind.completion).arg(named));
  }
}

void ExportController::RequestStop() {
  job_.RequestStop();
}

bool ExportController::AllowClose() {
  // With no export running, the window closes without a question.
  if (!job_.Running()) return true;
  const bool yes = CurrentDialogs().Confirm(
      &window_, "A file is being exported as AVI.\n\rDo you really want to close Velmorascope?",
      window_.frameGeometry().topLeft() + QPoint(50, 100), ConfirmButtons::kYesCancel);
  if (!yes) return false;
  // Quietly, so the completion sound is not played while the program closes.
  job_.RequestStop(/*quietly=*/true);
  // The export acts on the stop once the close request has returned.
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return true;
}

}  // namespace velmora
