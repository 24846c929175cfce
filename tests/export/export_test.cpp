/*
 * Tests of exporting the marked range from the window. Most tests run through AVI: an uncompressed
 * export, a grey movie, each offered codec, cancelling and unknown codecs, stopping, closing
 * mid-export, a full disk, a codec that refuses the picture size, and the compression, save and
 * frame-rate dialogs. Later tests cover JPEG files and the other video kinds. They drive the
 * window through `dialogs_`, which takes queued answers and modal callbacks and records messages
 * and confirmations. They watch every frame shown through pictureChanged. Written files are
 * checked with ffprobe and against libjpeg's decoding, and expected counts come from
 * FramesByTheLoopBound. Each Export call has finished the export by the time it returns, so checks
 * follow it directly.
 */
#include "export/export_controller.h"

// clang-format off
#include <cstdio>
#include <jerror.h>
// clang-format on

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "app/widgets/status_bar.h"
#include "export_fixture.h"
#include "platform/avi_writer.h"
#include "platform/video_writer.h"
#include "platform/widgets/compression_dialog.h"

namespace velmora {
namespace {

using testing::ByteVector;
using testing::Find;
using testing::Q;

class AviExportTest : public testing::ExportTest {
 protected:
  void SetUp() override {
    testing::ExportTest::SetUp();
    window_->export_controller().setObjectName("exporter");
  }
  QString StatusText(int panel) { return Find<StatusBar>(*window_, "statusBar").PanelText(panel); }
  // The modal callback sets the spin box and clicks OK when the frame-rate command opens its
  // dialog; the value is fixed into the lambda.
  void SetFramesPerSecond(int fps) {
    dialogs_.on_modal = [fps](QDialog& dialog) {
      Find<QSpinBox>(dialog, "framesPerSecond").setValue(fps);
      QTest::mouseClick(&Find(dialog, "okButton"), Qt::LeftButton);
    };
    Action("frameRateAction").trigger();
  }
};

TEST_F(AviExportTest, AnUncompressedExportWritesTheRangeFrameForFrame) {
  SetFramesPerSecond(7);
  UncheckCompressionOptions();
  // A left press at 0 seeks. Afterwards the second movie frame, index 1, is on screen, and writing
  // starts at the frame after it.
  Press(Qt::LeftButton, 0);  // seek: the second frame on screen
  Press(Qt::RightButton, 300);
  const int shown_at_start = 1;
  const int expected = FramesByTheLoopBound();
  ASSERT_GT(expected, 2);

  // The watch keeps the values seen during the export. They are checked afterwards against what
  // the window shows once the export is done.
  bool caption_marked = false, panel_disabled = false;
  QString codec_text;
  OnEachFrame([&] {
    caption_marked = window_->windowTitle() == "Velmorascope   [Exporting AVI]";
    panel_disabled = !Find(*window_, "controlPanel").isEnabled();
    codec_text = StatusText(1);
  });
  const std::string path = Export("range.avi");

  EXPECT_TRUE(caption_marked);
  EXPECT_TRUE(panel_disabled);
  EXPECT_EQ(codec_text, "Full Frames (Uncompressed)");
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].text, Completion(path));
  EXPECT_EQ(dialogs_.messages[0].icon, MessageIcon::kNone);
  EXPECT_EQ(window_->windowTitle(), "Velmorascope");
  EXPECT_TRUE(Find(*window_, "controlPanel").isEnabled());
  EXPECT_TRUE(StatusText(1).isEmpty());
  EXPECT_FALSE(Find(*window_, "startMarker").isVisible());
  EXPECT_FALSE(Find(*window_, "endMarker").isVisible());
  EXPECT_EQ(sounds_, 0) << "the sound is off by default";
  EXPECT_EQ(AviWritersOpen(), 0);

  const auto probed = testing::Probe(path);
  ASSERT_TRUE(probed);
  EXPECT_EQ(testing::FramesRead(*probed), expected);
  // An all-zero codec tag is what the uncompressed choice writes.
  EXPECT_EQ(probed->at("codec_tag_string"), "[0][0][0][0]");
  EXPECT_EQ(probed->at("width"), "64");
  EXPECT_EQ(probed->at("height"), "48");
  EXPECT_EQ(probed->at("r_frame_rate"), "7/1");
  const auto decoded = testing::DecodedFrames(path, "bgr24");
  ASSERT_TRUE(decoded);
  const std::size_t frame_bytes = 64 * 48 * 3;
  ASSERT_EQ(decoded->size(), frame_bytes * static_cast<std::size_t>(expected));
  for (int k = 0; k < expected; ++k) {
    const ByteVector got(decoded->begin() + static_cast<std::ptrdiff_t>(frame_bytes * k),
                         decoded->begin() + static_cast<std::ptrdiff_t>(frame_bytes * (k + 1)));
    // Frame k of the file should match movie frame 2 + k byte for byte: the frame shown at the
    // start (index 1) plus one, plus k.
    EXPECT_TRUE(got == ReferenceBgr(shown_at_start + 1 + k))
        << "frame " << k << " is the movie's frame " << shown_at_start + 1 + k;
  }
}

// Grey frames make an 8-bit palette file. Every 37th pixel is sampled: blue equals red, and the
// value lies within 3 of libjpeg's decoding of frame 1, the first frame exported.
TEST_F(AviExportTest, AGreyMovieExportsEightBitWithItsPalette) {
  std::vector<ByteVector> grey;
  for (int i = 0; i < 6; ++i)
    grey.push_back(testing::PaddedToSize(testing::GreyFrame(64, 48, i), kFrameLength));
  OpenWindow(grey);
  UncheckCompressionOptions();
  MarkEndAtTheEnd();
  const int expected = FramesByTheLoopBound();
  const std::string path = Export("grey.avi");
  const auto probed = testing::Probe(path);
  ASSERT_TRUE(probed);
  EXPECT_EQ(probed->at("pix_fmt"), "pal8");
  EXPECT_EQ(testing::FramesRead(*probed), expected);
  const auto decoded = testing::DecodedFrames(path, "bgr24");
  ASSERT_TRUE(decoded);
  const testing::ReferenceImage reference = testing::ReferenceDecode(grey[1]);
  for (std::size_t i = 0; i < 64 * 48; i += 37) {
    EXPECT_EQ((*decoded)[3 * i], (*decoded)[3 * i + 2]) << "a grey";
    EXPECT_NEAR((*decoded)[3 * i], reference.pixels[i], 3);
  }
}

// One offered codec: the compression dialog's answer, the status text shown during export, the
// expected tag, and the lowest acceptable PSNR of the first frame.
struct CodecCase {
  std::uint32_t answer;
  const char* status_text;
  const char* tag;
  double min_psnr;
};

// Peak signal-to-noise ratio over equal-sized buffers, from the summed squared differences. A mean
// squared error of 1 gives 10·log10(65025), about 48.1. Identical buffers give 99 instead of
// dividing by zero.
double Psnr(const ByteVector& a, const ByteVector& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += std::pow(double(a[i]) - double(b[i]), 2);
  return sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * double(a.size()) / sum);
}

TEST_F(AviExportTest, EachOfferedCodecWritesAFileAnyReaderPlays) {
  const std::vector<CodecCase> cases = {
      {FourCC("msvc"), "Microsoft Video 1", "msvc", 18},
      {FourCC("cvid"), "Cinepak Codec by Radius", "cvid", 18},
      {FourCC("mp42"), "Microsoft MPEG-4", "mp42", 22},
  };
  for (const CodecCase& c : cases) {
    SCOPED_TRACE(c.tag);
    // Each pass starts again from the first frame and re-marks the end, because the previous
    // export hid the markers.
    player().Home();
    MarkEndAtTheEnd();
    const int expected = FramesByTheLoopBound();
    dialogs_.compression_answers.push_back(c.answer);
    QString codec_text;
    OnEachFrame([&] { codec_text = StatusText(1); });
    const std::string path = Export(std::string(c.tag) + ".avi");
    EXPECT_EQ(codec_text, c.status_text);
    ASSERT_EQ(dialogs_.compression_requests.back().width, 64);
    const auto probed = testing::Probe(path);
    ASSERT_TRUE(probed);
    EXPECT_EQ(probed->at("codec_tag_string"), c.tag);
    EXPECT_EQ(testing::FramesRead(*probed), expected);
    const auto decoded = testing::DecodedFrames(path, "bgr24");
    ASSERT_TRUE(decoded);
    const std::size_t frame_bytes = 64 * 48 * 3;
    const ByteVector first(decoded->begin(), decoded->begin() + frame_bytes);
    EXPECT_GT(Psnr(first, ReferenceBgr(1)), c.min_psnr);
    // `codec_text` is a local of this pass. Disconnecting keeps the old watch from writing to it
    // after it is gone.
    QObject::disconnect(&player(), &Player::pictureChanged, window_.get(), nullptr);
  }
}

TEST_F(AviExportTest, CancellingTheCompressionOptionsAbandonsSilently) {
  const std::string path = dir_.File("kept.avi");
  // A file already holding four bytes; cancelling at the codec must leave them unchanged.
  testing::WriteFile(path, {'k', 'e', 'p', 't'});
  MarkEndAtTheEnd();
  // Turns the sound on, since it is off by default, so a cancel that beeped would show.
  Action("beepAction").trigger();
  dialogs_.compression_answers.push_back(0);
  Export("kept.avi");
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(sounds_, 0);
  EXPECT_EQ(testing::ReadFile(path), (ByteVector{'k', 'e', 'p', 't'})) << "nothing lost";
  EXPECT_FALSE(Find(*window_, "startMarker").isVisible());
  EXPECT_EQ(window_->windowTitle(), "Velmorascope");
  EXPECT_TRUE(StatusText(1).isEmpty());
  EXPECT_FALSE(window_->export_controller().Exporting());
  EXPECT_EQ(AviWritersOpen(), 0);
}

TEST_F(AviExportTest, AnUnknownCodecIsWarnedAboutAndFallsBackOrCancels) {
  struct Case {
    std::uint32_t answer;
    bool ok;
  };
  // The uppercase MSVC is warned about even though lowercase msvc is offered. OK falls back to
  // uncompressed, while Cancel keeps the old file.
  for (const Case& c :
       {Case{FourCC("XVID"), true}, Case{FourCC("MSVC"), true}, Case{FourCC("xvid"), false}}) {
    SCOPED_TRACE(FourCCText(c.answer));
    dialogs_.messages.clear();
    dialogs_.confirmations.clear();
    player().Home();
    MarkEndAtTheEnd();
    const std::string path = dir_.File("unknown.avi");
    testing::WriteFile(path, {'o', 'l', 'd'});
    dialogs_.compression_answers.push_back(c.answer);
    dialogs_.confirm_answers.push_back(c.ok);
    QString codec_text;
    OnEachFrame([&] { codec_text = StatusText(1); });
    Export("unknown.avi");
    QObject::disconnect(&player(), &Player::pictureChanged, window_.get(), nullptr);

    ASSERT_EQ(dialogs_.confirmations.size(), 1u);
    EXPECT_EQ(dialogs_.confirmations[0].text,
              "This compression codec may not work properly.\r\n\r\nPress 'OK' to default to "
              "'Full frames (Uncompressed)' \n\rPress 'Cancel' to cancel the export.");
    EXPECT_EQ(dialogs_.confirmations[0].buttons, ConfirmButtons::kOkCancel);
    // The warning is placed 20 right and 150 down from the window's top-left corner.
    EXPECT_EQ(dialogs_.confirmations[0].top_left,
              window_->frameGeometry().topLeft() + QPoint(20, 150));
    if (c.ok) {
      EXPECT_EQ(codec_text, "Full Frames (Uncompressed)");
      const auto probed = testing::Probe(path);
      ASSERT_TRUE(probed);
      EXPECT_EQ(probed->at("codec_tag_string"), "[0][0][0][0]");
      EXPECT_EQ(LastMessage(), Completion(path));
    } else {
      EXPECT_TRUE(dialogs_.messages.empty());
      EXPECT_EQ(testing::ReadFile(path), (ByteVector{'o', 'l', 'd'}));
    }
  }
}

TEST_F(AviExportTest, StopExportEndsBeforeTheNextFrameWithTheSoundTwice) {
  UncheckCompressionOptions();
  Action("beepAction").trigger();
  MarkEndAtTheEnd();
  int frames = 0;
  // At the third frame the menu is opened as a person would. Stop is enabled there and export is
  // not, and triggering stop still writes the frame on screen.
  OnEachFrame([&] {
    if (++frames == 3) {
      OpenExportMenu();
      EXPECT_TRUE(Action("stopExportAction").isEnabled());
      EXPECT_FALSE(Action("exportAction").isEnabled()) << "no second export inside the first";
      Action("stopExportAction").trigger();
    }
  });
  const std::string path = Export("stopped.avi");
  const auto probed = testing::Probe(path);
  ASSERT_TRUE(probed);
  EXPECT_EQ(testing::FramesRead(*probed), 3) << "the frame being shown is still written";
  // The stop and the end each make the sound once.
  EXPECT_EQ(sounds_, 2);
  EXPECT_EQ(LastMessage(), Completion(path));
}

TEST_F(AviExportTest, ClosingDuringAnExportAsksFirst) {
  UncheckCompressionOptions();
  Action("beepAction").trigger();
  MarkEndAtTheEnd();
  window_->move(200, 150);
  int frames = 0;
  bool closed_at_cancel = true;
  bool closed_at_yes = false;
  OnEachFrame([&] {
    ++frames;
    // Cancel at the second frame keeps the window open and the export running. Yes at the fourth
    // frame closes the window, but the movie stays open for the export.
    if (frames == 2) {
      dialogs_.confirm_answers.push_back(false);
      closed_at_cancel = window_->close();
    }
    if (frames == 4) {
      dialogs_.confirm_answers.push_back(true);
      closed_at_yes = window_->close();
      EXPECT_TRUE(player().HasMovie()) << "the export still reads from it";
    }
  });
  // What the person sees as the program closes: the window gone, the file
  // finished and whole, then the completion message.
  std::optional<int> frames_when_told;
  bool window_gone_when_told = false;
  // Runs while the completion message is up, recording how many frames the file held then and
  // whether the window was already gone.
  dialogs_.while_message = [&] {
    const auto probed = testing::Probe(dir_.File("closing.avi"));
    if (probed) frames_when_told = testing::FramesRead(*probed);
    window_gone_when_told = !window_->isVisible();
  };
  const std::string path = Export("closing.avi");
  EXPECT_EQ(frames_when_told, 4);
  EXPECT_TRUE(window_gone_when_told);
  EXPECT_FALSE(closed_at_cancel);
  EXPECT_TRUE(closed_at_yes);
  ASSERT_EQ(dialogs_.confirmations.size(), 2u);
  EXPECT_EQ(dialogs_.confirmations[0].text,
            "A file is being exported as AVI.\n\rDo you really want to close Velmorascope?");
  EXPECT_EQ(dialogs_.confirmations[0].buttons, ConfirmButtons::kYesCancel);
  EXPECT_EQ(dialogs_.confirmations[0].top_left,
            window_->frameGeometry().topLeft() + QPoint(50, 100));
  EXPECT_TRUE(std::filesystem::exists(SettingsFilePath())) << "Yes saves the settings";
  // The sound is on, yet closing the program silences it.
  EXPECT_EQ(sounds_, 0) << "an export closed with the program makes no sound";
  const auto probed = testing::Probe(path);
  ASSERT_TRUE(probed);
  EXPECT_EQ(testing::FramesRead(*probed), 4);
  EXPECT_EQ(LastMessage(), Completion(path));
}

TEST_F(AviExportTest, AFullDiskEndsWithAWriteErrorAndAReadableFile) {
  UncheckCompressionOptions();
  MarkEndAtTheEnd();
  std::string path;
  {
    // The space is limited only inside this block, so the check on the file afterwards runs
    // without the limit.
    ScopedAviDiskSpace disk((std::int64_t{1} << 20) + 30000);  // three frames and a bit
    path = Export("full.avi");
  }
  ASSERT_EQ(dialogs_.messages.size(), 2u);
  EXPECT_EQ(dialogs_.messages[0].text, "Error during Write to AVI File.");
  EXPECT_EQ(dialogs_.messages[1].text, Completion(path));
  const auto probed = testing::Probe(path);
  ASSERT_TRUE(probed);
  EXPECT_GT(testing::FramesRead(*probed), 0);
  // The file holds at least one frame and fewer than 11, the count a full export of this range
  // would have.
  EXPECT_LT(testing::FramesRead(*probed), 11);
  // Only three entries are left in the directory, so the export leaves no temporary file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 3)
      << "the movie, the home, the file: nothing stray";
}

TEST_F(AviExportTest, ACodecThatRefusesThePicturesEndsWithAnEmptyFile) {
  // A 30-pixel side is not a multiple of four, and msvc refuses these pictures.
  std::vector<ByteVector> odd;  // 30 x 30: no multiple of four
  for (int i = 0; i < 4; ++i) {
    odd.push_back(testing::PaddedToSize(testing::ColourFrame(30, 30, i), kFrameLength));
  }
  OpenWindow(odd);
  Action("beepAction").trigger();
  MarkEndAtTheEnd();
  dialogs_.compression_answers.push_back(FourCC("msvc"));
  const std::string path = Export("unsuitable.avi");
  ASSERT_EQ(dialogs_.messages.size(), 2u);
  EXPECT_EQ(dialogs_.messages[0].text, "Codec unsuitable!");
  EXPECT_EQ(dialogs_.messages[1].text, Completion(path));
  // With the sound on, the unsuitable codec makes the sound twice, and the file of zero frames is
  // still finished.
  EXPECT_EQ(sounds_, 2) << "the stop runs twice";
  EXPECT_EQ(AviWritersOpen(), 0);
  const auto probed = testing::Probe(path);
  ASSERT_TRUE(probed) << "the file of no frames is still a file any reader takes";
  EXPECT_EQ(testing::FramesRead(*probed), 0);
}

TEST_F(AviExportTest, TheCompressionDialogOffersTheCodecsThatTakeThePictures) {
  const auto names = [](const CompressionDialog& dialog) {
    QStringList list;
    const auto& codecs = Find<QListWidget>(dialog, "codecList");
    for (int i = 0; i < codecs.count(); ++i) list << codecs.item(i)->text();
    return list;
  };
  // The offered list depends on the picture size: 64 × 48 gets four codecs, while 30 × 30 keeps
  // only uncompressed and MPEG-4 V2.
  CompressionDialog fits({64, 48}, window_.get());
  EXPECT_EQ(names(fits),
            (QStringList{"Full Frames (Uncompressed)", "Microsoft Video 1",
                         "Cinepak Codec by Radius", "Microsoft MPEG-4 Video Codec V2"}));
  CompressionDialog odd({30, 30}, window_.get());
  EXPECT_EQ(names(odd),
            (QStringList{"Full Frames (Uncompressed)", "Microsoft MPEG-4 Video Codec V2"}));

  // The real dialog, shown once as a person would use it.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    // Row 2 is Cinepak. A slider at 40 becomes a quality of 4000, and checking the data rate adds
    // its flag with 300 KiB per second; one key frame every 15 is set without being touched.
    Find<QListWidget>(*dialog, "codecList").setCurrentRow(2);
    Find<QSlider>(*dialog, "quality").setValue(40);
    Find<QCheckBox>(*dialog, "dataRate").setChecked(true);
    dialog->accept();
  });
  fits.exec();
  const AviCompressOptions chosen = fits.Options();
  EXPECT_EQ(chosen.handler, FourCC("cvid"));
  EXPECT_EQ(chosen.quality, 4000u);
  EXPECT_EQ(chosen.key_frame_every, 15u);
  EXPECT_EQ(chosen.flags, kCompressValid | kCompressKeyFrames | kCompressDataRate);
  EXPECT_EQ(chosen.bytes_per_second, 300u * 1024);

  // Closing instead of accepting counts as a cancel, which leaves the handler at 0.
  QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
  odd.exec();
  EXPECT_EQ(odd.Options().handler, 0u) << "cancelled";
}

TEST_F(AviExportTest, WithoutMarkersItAsksForThem) {
  // Triggered without marking or opening the menu; the export asks for markers before it opens any
  // save dialog.
  Action("exportAction").trigger();
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].text,
            "Select the Start and End points for the exported avi file.");
  EXPECT_TRUE(dialogs_.save_requests.empty());
}

TEST_F(AviExportTest, TheSaveDialogAsksBeforeOverwritingAndRemembersTheName) {
  UncheckCompressionOptions();
  MarkEndAtTheEnd();
  // An empty answer cancels the save dialog. Nothing is said, and the markers stay visible for a
  // later try.
  dialogs_.save_answers.push_back(std::nullopt);
  OpenExportMenu();
  Action("exportAction").trigger();
  EXPECT_TRUE(dialogs_.messages.empty()) << "cancelled: nothing happens";
  EXPECT_TRUE(Find(*window_, "endMarker").isVisible());
  ASSERT_EQ(dialogs_.save_requests.size(), 1u);
  EXPECT_EQ(dialogs_.save_requests[0].name_filters, QStringList{"Movie Files (*.avi) (*.avi)"});
  EXPECT_EQ(dialogs_.save_requests[0].default_suffix, "avi");
  EXPECT_TRUE(dialogs_.save_requests[0].confirm_overwrite);

  // A name without a suffix gets ".avi", and the second save dialog remembers the full path of the
  // first.
  Export("named");  // a bare name gets the suffix
  EXPECT_TRUE(std::filesystem::exists(dir_.File("named.avi")));
  MarkEndAtTheEnd();
  Export("again.avi");
  EXPECT_EQ(dialogs_.save_requests.back().remembered_name, Q(dir_.File("named.avi")));
}

// The settings say 25, yet the frame-rate dialog opens at 1. Closing it without OK leaves 25 in
// the file the window saves when it closes.
TEST_F(AviExportTest, TheFrameRateDialogStartsAtOneWhateverTheSettingsSay) {
  std::filesystem::create_directories(std::filesystem::path(SettingsFilePath()).parent_path());
  testing::WriteFile(SettingsFilePath(), ByteVector{'[', 'P', 'l', 'a', 'y', 'e', 'r', ']', '\n',
                                                    'F', 'P', 'S', '=', '2', '5', '\n'});
  OpenWindow(frames_);
  int shown_value = 0;
  dialogs_.on_modal = [&](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Set AVI Frames Per Second");
    EXPECT_EQ(dialog.frameGeometry().size(),
              QSize(351, 210) - QSize(16, 39) + (dialog.frameGeometry().size() - dialog.size()));
    shown_value = Find<QSpinBox>(dialog, "framesPerSecond").value();
    dialog.close();  // not OK: nothing changes
  };
  Action("frameRateAction").trigger();
  EXPECT_EQ(shown_value, 1);
  // The dialog is placed 50 right and 40 down from the window's top-left corner.
  EXPECT_EQ(dialogs_.modal_windows.back().second,
            window_->frameGeometry().topLeft() + QPoint(50, 40));
  ASSERT_TRUE(window_->close());
  EXPECT_NE(testing::ReadFile(SettingsFilePath()), ByteVector{}) << "saved";
  const auto text = testing::ReadFile(SettingsFilePath());
  EXPECT_NE(std::string(text.begin(), text.end()).find("FPS=25\n"), std::string::npos);

  // A new window and a rate confirmed with OK: closing saves FPS=12.
  OpenWindow(frames_);
  SetFramesPerSecond(12);
  ASSERT_TRUE(window_->close());
  const auto saved = testing::ReadFile(SettingsFilePath());
  EXPECT_NE(std::string(saved.begin(), saved.end()).find("FPS=12\n"), std::string::npos);
}

// The frames as JPEG files from the window: the marked range, each frame as
// the movie stores it, numbered after the name chosen; existing files are
// replaced only when the person says so.
using JpegFilesExportTest = testing::ExportTest;

TEST_F(JpegFilesExportTest, TheFramesAsJpegFilesFromTheWindow) {
  MarkEndAtTheEnd();
  const int expected = FramesByTheLoopBound();
  const std::string chosen = dir_.File("clip.jpg");
  dialogs_.save_answers.push_back(Q(chosen));
  Action("exportAction_jpeg-files").trigger();
  int files = 0;
  // Files are numbered from 1 with six digits; the loop stops at the first missing number. File k
  // must equal movie frame k byte for byte, since frame 0 was on screen.
  for (int k = 1;; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "clip-%06d.jpg", k);
    if (!std::filesystem::exists(dir_.File(name))) break;
    EXPECT_EQ(testing::ReadFile(dir_.File(name)), frames_[static_cast<std::size_t>(k)]) << name;
    ++files;
  }
  EXPECT_EQ(files, expected);
  EXPECT_TRUE(LastMessage().startsWith("The JPEG files export up to "))
      << LastMessage().toStdString();
  EXPECT_FALSE(std::filesystem::exists(chosen)) << "the name chosen only names the set";

  // Asked before anything is replaced: No keeps them all.
  const testing::ByteVector first = testing::ReadFile(dir_.File("clip-000001.jpg"));
  // The same range and name again. Answering No to the overwrite question must leave the first
  // file unchanged.
  player().Home();
  MarkEndAtTheEnd();
  dialogs_.confirm_answers.push_back(false);
  dialogs_.save_answers.push_back(Q(chosen));
  Action("exportAction_jpeg-files").trigger();
  EXPECT_EQ(testing::ReadFile(dir_.File("clip-000001.jpg")), first);
}

// The video kinds from the window: the kind's dialog sets the codec, the
// quality and the rate; a kind this system cannot write is disabled with
// the reason; a full disk is said and leaves a file that plays.
class VideoExportTest : public testing::ExportTest {
 protected:
  // Records the rate the dialog offered before changing it, then picks the codec by list index,
  // sets the rate and clicks OK.
  void AnswerSettings(int codec, double fps) {
    dialogs_.on_modal = [this, codec, fps](QDialog& dialog) {
      offered_fps_.push_back(Find<QDoubleSpinBox>(dialog, "framesPerSecond").value());
      Find<QComboBox>(dialog, "codec").setCurrentIndex(codec);
      Find<QDoubleSpinBox>(dialog, "framesPerSecond").setValue(fps);
      QTest::mouseClick(&Find(dialog, "okButton"), Qt::LeftButton);
    };
  }
  std::string ExportAs(const char* kind, const std::string& name) {
    const std::string path = dir_.File(name);
    dialogs_.save_answers.push_back(Q(path));
    // Each kind has its own command, named "exportAction_" followed by the kind.
    Action(qPrintable(QString("exportAction_") + kind)).trigger();
    return path;
  }
  std::vector<double> offered_fps_;  // what each settings dialog offered first
};

TEST_F(VideoExportTest, EachVideoKindWritesTheRangeWithTheCodecAndRateChosen) {
  struct Case {
    const char* kind;
    const char* file;
    int codec;  // its place in the dialog's list
    double fps;
    const char* codec_name;
    const char* rate;
    const char* caption;
  };
  QString caption;
  OnEachFrame([&] { caption = window_->windowTitle(); });
  // 29.97 is written as 30000/1001 and 12.5 as 25/2. The caption kind appears in the window title
  // during export and in the completion message.
  for (const Case& c : {Case{"mp4", "clip.mp4", 0, 29.97, "h264", "30000/1001", "MP4"},
                        Case{"webm", "clip.webm", 0, 12.5, "vp9", "25/2", "WebM"}}) {
    SCOPED_TRACE(c.file);
    player().Home();
    MarkEndAtTheEnd();
    const int expected = FramesByTheLoopBound();
    AnswerSettings(c.codec, c.fps);
    const std::string path = ExportAs(c.kind, c.file);
    EXPECT_EQ(caption, QString("Velmorascope   [Exporting %1]").arg(c.caption));
    EXPECT_EQ(LastMessage(), QString("The %1 export %2 is complete.").arg(c.caption, Q(path)));
    const auto probed = testing::Probe(path);
    ASSERT_TRUE(probed);
    EXPECT_EQ(probed->at("codec_name"), c.codec_name);
    EXPECT_EQ(probed->at("width"), "64");
    EXPECT_EQ(probed->at("height"), "48");
    EXPECT_EQ(probed->at("r_frame_rate"), c.rate);
    EXPECT_EQ(testing::FramesRead(*probed), expected);
  }
  // The first dialog offers 25, not the AVI rate; the second offers 29.97, the rate chosen in the
  // pass before.
  EXPECT_EQ(offered_fps_, (std::vector<double>{25, 29.97}))
      << "25 at first whatever the AVI rate's setting, then the rate chosen last";
  // Cancelled settings write nothing.
  MarkEndAtTheEnd();
  // Rejecting the settings dialog ends the export before any file is made.
  dialogs_.on_modal = [](QDialog& dialog) { dialog.reject(); };
  const std::string cancelled = ExportAs("webp", "cancelled.webp");
  EXPECT_FALSE(std::filesystem::exists(cancelled));
}

TEST_F(VideoExportTest, AKindWithoutItsEncodersIsDisabledWithTheReason) {
  MarkEndAtTheEnd();
  OpenExportMenu();
  EXPECT_TRUE(Action("exportAction_mp4").isEnabled());
  // The missing encoders take effect only from the next menu opening, and only inside this scope.
  ScopedMissingVideoEncoders missing;
  OpenExportMenu();
  EXPECT_FALSE(Action("exportAction_mp4").isEnabled());
  EXPECT_EQ(Action("exportAction_mp4").toolTip(),
            "this system's FFmpeg has no H.264 (libx264) or AV1 (libsvtav1) encoder");
  // JPEG files need no encoder, so that command stays enabled.
  EXPECT_TRUE(Action("exportAction_jpeg-files").isEnabled()) << "it needs no encoder";
}

TEST_F(VideoExportTest, AFullDiskIsSaidThoughTheEncoderHeldTheFramesBack) {
  MarkEndAtTheEnd();
  AnswerSettings(0, 25);
  std::string path;
  {
    // Room for the file's headers and its index, not for a frame: the
    // encoder gives its frames only as it is drained at the end.
    ScopedAviDiskSpace disk((std::int64_t{1} << 16) + 100);
    path = ExportAs("webm", "full.webm");
  }
  // Exactly two messages: the write error, then the completion.
  EXPECT_EQ(Messages(), (QStringList{"Error during Write to the WebM file.",
                                     QString("The WebM export %1 is complete.").arg(Q(path))}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 3)
      << "the movie, the home, the file: no .part left";
}

}  // namespace
}  // namespace velmora
