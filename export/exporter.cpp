#include "export/exporter.h"

#include <QCoreApplication>
#include <QFile>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <thread>

#include "export/export_range.h"
#include "movie/bitmap_file.h"
#include "movie/player/player.h"
#include "platform/read_only_file.h"
#include "platform/sound.h"
#include "ui/error_box.h"

namespace velmora {
namespace {

constexpr std::uint32_t kWriteFlags = 0x000A;
constexpr char kUncompressedName[] = "Full Frames (Uncompressed)";

struct CodecName {
  std::uint32_t handler;
  const char* text;
};

// The codecs the status bar names; their codes compare byte for byte.
constexpr CodecName kCodecNames[] = {
    {FourCC("DIB "), kUncompressedName},         {FourCC("mp42"), "Microsoft MPEG-4"},
    {FourCC("mpg4"), "Microsoft MPEG-4"},        {FourCC("msvc"), "Microsoft Video 1"},
    {FourCC("m263"), "Microsoft H.263"},         {FourCC("iv50"), "Indeo Video 5.10"},
    {FourCC("cvid"), "Cinepak Codec by Radius"}, {FourCC("iv32"), "Intel Indeo Video R3.2"},
    {FourCC("iv41"), "Intel Indeo Video 4.5"},
};

const char* NameOfCodec(std::uint32_t handler) {
  for (const CodecName& codec : kCodecNames) {
    if (codec.handler == handler) return codec.text;
  }
  return nullptr;
}

std::uint32_t Little32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

}  // namespace

Exporter::Exporter(Player& player, ExportRange& range, std::function<ExportOptions()> options,
                   QWidget& window)
    : player_(player), range_(range), options_(std::move(options)), window_(window) {
  save_request_.name_filters = {"Movie Files (*.avi) (*.avi)"};
  save_request_.default_suffix = "avi";
  save_request_.confirm_overwrite = true;
}

Exporter::~Exporter() = default;

void Exporter::SetShown(bool caption_marked, const QString& codec_text, bool controls_enabled) {
  caption_marked_ = caption_marked;
  codec_text_ = codec_text;
  controls_enabled_ = controls_enabled;
  emit stateChanged();
}

void Exporter::Export() {
  if (!range_.start().visible) {
    ShowNotice("Select the Start and End points for the exported avi file.");
    return;
  }
  const std::optional<QString> chosen = CurrentDialogs().SaveFileName(&window_, save_request_);
  if (!chosen) return;
  const QString file_name = WithDefaultSuffix(*chosen, save_request_.default_suffix);
  save_request_.remembered_name = file_name;
  // Written over, the recording would be lost for a copy of part of it.
  if (SameFile(QFile::encodeName(file_name).toStdString(),
               QFile::encodeName(player_.FileName()).toStdString())) {
    ShowNotice(file_name + " is the movie being exported; choose another name.");
    return;
  }
  range_.SaveLastSelection(player_.CurrentPos(), player_.BarPosition());
  SetShown(caption_marked_, codec_text_, false);
  file_name_ = file_name;
  exporting_ = true;
  active_ = true;
  // A stop asked for outside an export is not this one's.
  stop_requested_ = false;
  failed_ = false;
  write_error_shown_ = false;
  damage_shown_ = false;
  reached_end_ = false;
  in_stretch_ = false;
  stream_made_ = false;
  placed_ = false;
  damaged_frames_ = 0;
  emit stateChanged();

  try {
    ScreenFrame first = FrameOnScreen();
    const bool write_first = first.damage.has_value();
    if (write_first) {
      NoteDamage(*first.damage);
      first = FirstWholeFrame();
      if (first.bitmap == nullptr) {
        // Nothing in the range to make a file of: the error said it all.
        failed_ = true;
        cancelled_ = true;
        active_ = false;  // no writer was started
      }
    }
    if (!failed_) CreateAvi(file_name_, options_().frames_per_second, first.bitmap);
    if (cancelled_ && !failed_) {
      exporting_ = false;
      StopVideo();
      cancelled_ = false;
      return;
    }
    if (write_first && active_ && !failed_) WriteFrame();
    // The bound is the stream's own position: the end of the window the
    // last forward step read. A movie with nothing whole after the last
    // frame ends the export there, as a shorter movie or one still being
    // written would otherwise be written from forever.
    while (active_ && !failed_ && !reached_end_) {
      const std::optional<std::int64_t> position = player_.StreamPosition();
      if (!position || *position >= range_.end_pos()) break;
      BuildAvi();
    }
  } catch (const std::exception& error) {
    EndAfter(error);
  }
  StopVideo();
  exporting_ = false;
  SetShown(caption_marked_, codec_text_, true);
  // No completion where no file of this export stands at the name.
  if (failed_ || !placed_) {
    cancelled_ = false;
    return;
  }
  ShowNotice("The AVI Export " + file_name_ + " is complete.");
}

void Exporter::RequestStop() {
  if (exporting_) stop_requested_ = true;
}

bool Exporter::AllowClose() {
  if (!exporting_) return true;
  const bool yes = CurrentDialogs().Confirm(
      &window_, "A file is being exported as AVI.\n\rDo you really want to close Velmorascope?",
      window_.frameGeometry().topLeft() + QPoint(50, 100), ConfirmButtons::kYesCancel);
  if (!yes) return false;
  stop_requested_ = true;
  cancelled_ = true;
  // The export acts on the flags once the close request has returned.
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return true;
}

Exporter::ScreenFrame Exporter::FrameOnScreen() {
  const Player::DecodedFrame frame = player_.DecodeFrame();
  return {frame.pixels, frame.error};
}

Stepped Exporter::Step() {
  const Stepped stepped = player_.StepForward();
  if (stepped == Stepped::kShown) (void)FrameOnScreen();
  // Creeping on a byte a step would write the same picture for every
  // byte of a stretch without frames, or of a frame larger than the window.
  if (stepped == Stepped::kCrept) player_.SkipCreep(range_.end_pos());
  return stepped;
}

Exporter::ScreenFrame Exporter::FirstWholeFrame() {
  while (!stop_requested_) {
    const std::optional<std::int64_t> position = player_.StreamPosition();
    if (!position || *position >= range_.end_pos()) break;
    const Stepped stepped = Step();
    QCoreApplication::processEvents();
    if (stepped == Stepped::kNothingNew) break;
    const ScreenFrame frame = FrameOnScreen();
    if (stepped == Stepped::kShown && frame.bitmap != nullptr) return frame;
  }
  return {};
}

void Exporter::NoteDamage(const QString& text) {
  if (damage_shown_) return;
  damage_shown_ = true;
  ShowDefaultError(text);
}

void Exporter::CreateAvi(const QString& file_name, std::int32_t frames_per_second,
                         const DecodedBitmap* first) {
  sample_number_ = 1;
  compress_options_ = AviCompressOptions{};
  compress_options_.handler = kUncompressedFrames;
  AviFileInit();
  file_.reset();

  std::vector<std::uint8_t> bitmap;
  if (first != nullptr) bitmap = SaveBitmapFile(*first);
  // Without a picture the writer counts as open with nothing to write to;
  // its first write fails and ends the export.
  if (bitmap.empty()) return;

  if (AviFileOpen(file_, QFile::encodeName(file_name).toStdString(),
                  kAviOpenCreate | kAviOpenWrite | 0x0004) == kAviOk) {
    pixel_offset_ = Little32(bitmap, 10);
    const std::uint32_t image_size = Little32(bitmap, kBitmapFileHeaderSize + 20);
    const auto width = static_cast<std::int32_t>(Little32(bitmap, kBitmapFileHeaderSize + 4));
    const auto height = static_cast<std::int32_t>(Little32(bitmap, kBitmapFileHeaderSize + 8));
    format_buffer_.assign(bitmap.begin() + kBitmapFileHeaderSize,
                          bitmap.begin() + static_cast<std::ptrdiff_t>(pixel_offset_));
    pixel_buffer_.assign(image_size, 0);
    // The picture a damaged first frame leaves in its place.
    CopyBitmapFile(*first, pixel_offset_, pixel_buffer_);

    AviStreamInfo info;
    info.type = kStreamTypeVideo;
    info.scale = 1;
    info.rate = frames_per_second;
    info.suggested_buffer_size = image_size;
    info.frame_right = width;
    info.frame_bottom = height;
    if (AviFileCreateStream(file_, video_, info) == kAviOk) {
      if (options_().show_compression_options) {
        compress_options_.handler = 0;
        CurrentDialogs().ChooseCompression(&window_, AviStreamFrameSize(video_), compress_options_);
        AviSaveOptionsFree(compress_options_);
      }
      if (!ChooseCodec()) return;
    }
    try {
      stream_made_ = AviMakeCompressedStream(compressed_, video_, compress_options_) == kAviOk;
      if (stream_made_ && AviStreamSetFormat(compressed_, 0, format_buffer_) == kAviOk) {
        SetShown(true, codec_text_, controls_enabled_);
      }
    } catch (const std::exception&) {
      ShowNotice("Codec unsuitable!");
      // The writer is released here: a stop no longer counts it as open.
      ReleaseWriter();
      active_ = false;
      StopVideo();
      return;
    }
  }
  active_ = true;
}

// False when the export was abandoned: no codec chosen, or the warning
// about an unknown one cancelled.
bool Exporter::ChooseCodec() {
  if (compress_options_.handler == 0) {
    Abandon();
    return false;
  }
  cancelled_ = false;
  if (const char* text = NameOfCodec(compress_options_.handler)) {
    SetShown(caption_marked_, text, controls_enabled_);
    return true;
  }
  const bool ok = CurrentDialogs().Confirm(
      &window_,
      "This compression codec may not work properly.\r\n\r\nPress 'OK' to default to 'Full "
      "frames (Uncompressed)' \n\rPress 'Cancel' to cancel the export.",
      window_.frameGeometry().topLeft() + QPoint(20, 150), ConfirmButtons::kOkCancel);
  if (!ok) {
    Abandon();
    return false;
  }
  compress_options_.handler = kUncompressedFrames;
  SetShown(caption_marked_, kUncompressedName, controls_enabled_);
  return true;
}

void Exporter::Abandon() {
  ReleaseWriter();
  active_ = false;
  cancelled_ = true;
}

void Exporter::BuildAvi() {
  if (stop_requested_) {
    StopVideo();
    return;
  }
  Stepped stepped = Stepped::kShown;
  try {
    stepped = Step();
    QCoreApplication::processEvents();
  } catch (const std::exception& error) {
    EndAfter(error);
    return;
  }
  if (stepped == Stepped::kNothingNew) {
    reached_end_ = true;
    return;
  }
  // A stretch the step could only creep through is one damaged place: its
  // picture went in once, when the creeping began.
  const bool stretch_goes_on = in_stretch_ && stepped != Stepped::kShown;
  in_stretch_ = stepped == Stepped::kCrept;
  if (stretch_goes_on) return;

  const ScreenFrame frame = FrameOnScreen();
  if (frame.damage) NoteDamage(*frame.damage);
  if (frame.damage || stepped != Stepped::kShown) ++damaged_frames_;
  // A frame that cannot be decompressed leaves the previous picture in
  // the buffer, written again: the file keeps its timing.
  if (frame.bitmap == nullptr && !frame.damage) return;
  if (frame.bitmap != nullptr) CopyBitmapFile(*frame.bitmap, pixel_offset_, pixel_buffer_);
  WriteFrame();
}

// Every frame is cut to the first frame's layout: its pixels are read from
// where the first frame's were in its bitmap file, no further than the
// first frame's size; a shorter frame leaves the rest as it was.
void Exporter::WriteFrame() {
  int written = kAviOk;
  try {
    written = AviStreamWrite(compressed_, static_cast<std::int32_t>(sample_number_), 1,
                             pixel_buffer_, kWriteFlags);
  } catch (const std::exception&) {
    ReleaseWriter();
    active_ = false;
    stop_requested_ = true;
    ShowNotice("There is an error with the file format.");
    return;
  }
  if (written == kAviOk) {
    ++sample_number_;
    return;
  }
  stop_requested_ = true;
  ShowWriteError();
}

void Exporter::ShowWriteError() {
  if (write_error_shown_) return;
  write_error_shown_ = true;
  ShowNotice("Error during Write to AVI File.");
}

void Exporter::EndAfter(const std::exception& error) {
  ShowDefaultError(QString::fromUtf8(error.what()));
  failed_ = true;
  cancelled_ = true;  // no completion sound
  StopVideo();
}

// The file is finished and put in its place as it is released; one that
// cannot be is not reported complete.
void Exporter::ReleaseWriter() {
  AviStreamRelease(video_);
  AviStreamRelease(compressed_);
  const bool opened = file_ != nullptr;
  const int released = AviFileRelease(file_);
  AviFileExit();
  format_buffer_.clear();
  pixel_buffer_.clear();
  if (opened) placed_ = stream_made_ && released == kAviOk;
  stream_made_ = false;
  if (released != kAviOk) {
    failed_ = true;
    ShowWriteError();
  }
}

// The sound says a file is complete: none where no file took its place.
void Exporter::StopVideo() {
  if (active_) ReleaseWriter();
  active_ = false;
  exporting_ = false;
  if (!cancelled_ && placed_ && options_().beep_when_complete) PlayWarningSound();
  stop_requested_ = false;
  range_.Hide();
  SetShown(false, QString(), true);
}

}  // namespace velmora
