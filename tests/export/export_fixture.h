#pragma once

#include <QAction>
#include <QMenu>
#include <QMouseEvent>

#include "app/widgets/movie_bar.h"
#include "export/export_controller.h"
#include "export/export_range.h"
#include "ffprobe.h"
#include "movie/frame_scanner.h"
#include "platform/sound.h"
#include "window_fixture.h"

namespace velmora::testing {

// A movie of equal frames, several to a scan window, in a shown window.
class ExportTest : public WindowTest {
 protected:
  static constexpr int kFrameLength = 40000;

  void SetUp() override {
    for (int i = 0; i < 12; ++i)
      frames_.push_back(PaddedToSize(ColourFrame(64, 48, i), kFrameLength));
    OpenWindow(frames_);
  }
  void OpenWindow(const std::vector<ByteVector>& frames) {
    frames_ = frames;
    window_ = Start({Q(WriteMovie("movie.mjpg", frames))});
    ShowActive(*window_);
  }

  Player& player() { return window_->player(); }
  ExportRange& range() { return window_->export_range(); }
  MovieBar& bar() { return Find<MovieBar>(*window_, "progressBar"); }
  QAction& Action(const char* name) { return Find<QAction>(*window_, name); }
  std::int64_t MovieSize() const { return window_->player().MovieSize(); }

  void Press(Qt::MouseButton button, int x, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    const QPointF at(x, 7);
    QMouseEvent press(QEvent::MouseButtonPress, at, bar().mapToGlobal(at), button, button, keys);
    QCoreApplication::sendEvent(&bar(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, bar().mapToGlobal(at), button, Qt::NoButton,
                        keys);
    QCoreApplication::sendEvent(&bar(), &release);
  }
  // A right click at the bar position that stands for the movie's end.
  void MarkEndAtTheEnd() { Press(Qt::RightButton, bar().width()); }

  // Opens the Export menu as a person does, so that it sets its commands.
  void OpenExportMenu() { emit Find<QMenu>(*window_, "exportMenu").aboutToShow(); }

  // Runs "Export file as .AVI" into `name`; the file's path.
  std::string Export(const std::string& name) {
    const std::string path = dir_.File(name);
    dialogs_.save_answers.push_back(Q(path));
    OpenExportMenu();
    Action("exportAction").trigger();
    return path;
  }

  // Watches each frame the export shows, as the person would see it.
  template <typename Watch>
  void OnEachFrame(Watch watch) {
    QObject::connect(&player(), &Player::pictureChanged, window_.get(), watch);
  }
  QString LastMessage() const {
    return dialogs_.messages.empty() ? QString() : dialogs_.messages.back().text;
  }
  QStringList Messages() const {
    QStringList texts;
    for (const auto& message : dialogs_.messages) texts << message.text;
    return texts;
  }
  void UncheckCompressionOptions() { Action("compressionOptionsAction").trigger(); }
  static QString Completion(const std::string& path) {
    return "The AVI Export " + Q(path) + " is complete.";
  }
  // A settings file holding the frame rate, read by the next window.
  void WriteFramesPerSecondSetting(const std::string& fps) {
    std::filesystem::create_directories(std::filesystem::path(SettingsFilePath()).parent_path());
    const std::string text = "[Player]\nFPS=" + fps + "\n";
    WriteFile(SettingsFilePath(), ByteVector(text.begin(), text.end()));
  }

  // How many frames the export writes from where the movie stands: it steps
  // while the stream's own position, the end of the window last read, lies
  // before the end of the range.
  int FramesByTheLoopBound() {
    std::int64_t current = player().CurrentPos();
    std::int64_t position = *player().StreamPosition();
    const std::int64_t size = MovieSize();
    int frames = 0;
    while (position < range().end_pos()) {
      position = current < size ? std::min(current + ScanWindowSize, size) : current;
      if (current < size) current += kFrameLength;
      ++frames;
    }
    return frames;
  }

  // Frame k of the movie as libjpeg decodes it, as bgr24 top-down.
  ByteVector ReferenceBgr(int k) const {
    const ReferenceImage image = ReferenceDecode(frames_[static_cast<std::size_t>(k)]);
    ByteVector bgr(image.pixels.size());
    for (std::size_t i = 0; i + 2 < bgr.size(); i += 3) {
      bgr[i] = image.pixels[i + 2];
      bgr[i + 1] = image.pixels[i + 1];
      bgr[i + 2] = image.pixels[i];
    }
    return bgr;
  }

  std::vector<ByteVector> frames_;
  std::unique_ptr<MainWindow> window_;
  int sounds_ = 0;
  ScopedSoundPlayer sound_{[this] { ++sounds_; }};
};

}  // namespace velmora::testing
