// A live camera in the window, against cameras of the test's own on
// 127.0.0.1: the newest frame on screen, the address and rate below it,
// stepping back through what arrived and returning to the live picture,
// recording, exporting a range of what arrived, a login asked again, and a
// camera that goes away.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTest>
#include <filesystem>

#include "app/camera_memory.h"
#include "app/live/live_camera.h"
#include "app/widgets/status_bar.h"
#include "camera_server.h"
#include "export/export_controller.h"
#include "export/export_range.h"
#include "file_size_limit.h"
#include "tls_camera.h"
#include "window_fixture.h"

namespace velmora {
namespace {

using testing::ByteVector;
using testing::Find;
using testing::Q;

constexpr int kWaitMs = 15000;

class LiveCameraTest : public testing::WindowTest {
 protected:
  LiveCameraTest() {
    for (int i = 0; i < 4; ++i) frames_.push_back(testing::ColourFrame(64, 48, i));
    // The camera's dialog is answered from `address_` and `logins_`; the
    // first-run offer as the fixture answers it.
    dialogs_.on_modal = [this](QDialog& dialog) {
      if (dialog.objectName() == "associationsDialog") {
        QTest::mouseClick(&Find(dialog, "okButton"), Qt::LeftButton);
        return;
      }
      ASSERT_EQ(dialog.objectName(), "openCameraDialog");
      problems_.push_back(Find<QLabel>(dialog, "problemLabel").isVisible()
                              ? Find<QLabel>(dialog, "problemLabel").text()
                              : QString());
      recent_offered_.push_back(Find<QComboBox>(dialog, "addressBox").count());
      if (!address_.isEmpty()) Find<QComboBox>(dialog, "addressBox").setEditText(address_);
      const auto [user, password] =
          logins_.empty() ? std::pair<QString, QString>() : logins_.front();
      if (!logins_.empty()) logins_.erase(logins_.begin());
      Find<QLineEdit>(dialog, "userEdit").setText(user);
      Find<QLineEdit>(dialog, "passwordEdit").setText(password);
      QTest::mouseClick(&Find(dialog, "okButton"), Qt::LeftButton);
    };
  }

  testing::CameraOptions Camera(int interval_ms = 15) const {
    testing::CameraOptions options;
    options.frames = frames_;
    options.interval_ms = interval_ms;
    return options;
  }
  void OpenFromTheMenu(const testing::CameraServer& camera) {
    address_ = Q(camera.Url());
    Action("openCameraAction").trigger();
  }
  QAction& Action(const char* name) { return Find<QAction>(*window_, name); }
  void Click(const char* button) { QTest::mouseClick(&Find(*window_, button), Qt::LeftButton); }
  LiveCamera& live() { return *window_->live_camera(); }
  bool WaitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, kWaitMs);
  }
  bool WaitForFrames(std::int64_t count) {
    return WaitFor(
        [&] { return window_->live_camera() != nullptr && live().KeptFrames() >= count; });
  }
  QString Status() { return Find<StatusBar>(*window_, "statusBar").PanelText(0); }

  // How many frames `bytes` holds, when it is the camera's frames as sent
  // from any one of them on, back to back and nothing else; -1 otherwise.
  int SentRun(const ByteVector& bytes) const {
    for (std::size_t start = 0; start < frames_.size(); ++start) {
      std::size_t at = 0;
      int count = 0;
      for (;; ++count) {
        const ByteVector& next =
            frames_[(start + static_cast<std::size_t>(count)) % frames_.size()];
        if (at == bytes.size() || bytes.size() - at < next.size() ||
            !std::equal(next.begin(), next.end(),
                        bytes.begin() + static_cast<std::ptrdiff_t>(at))) {
          break;
        }
        at += next.size();
      }
      if (at == bytes.size() && count > 0) return count;
    }
    return -1;
  }
  int FrameIndex(std::span<const std::uint8_t> bytes) const {
    for (std::size_t i = 0; i < frames_.size(); ++i) {
      if (std::equal(bytes.begin(), bytes.end(), frames_[i].begin(), frames_[i].end())) {
        return static_cast<int>(i);
      }
    }
    return -1;
  }
  int Shown() { return FrameIndex(window_->player().Picture()->stored_bytes()); }
  int ShownLive() {
    const QByteArray& bytes = live().ShownFrame()->bytes;
    return FrameIndex({reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                       static_cast<std::size_t>(bytes.size())});
  }

  std::vector<ByteVector> frames_;
  QString address_;
  std::vector<std::pair<QString, QString>> logins_;
  QStringList problems_;
  std::vector<int> recent_offered_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(LiveCameraTest, ShowsTheNewestFrameAndStepsBackThroughWhatArrived) {
  // Frames as large as a movie's usual ones: an export takes the frames whose
  // window ends before the range does.
  for (auto& frame : frames_) frame = testing::PaddedToSize(frame, 40000);
  testing::CameraServer camera(Camera());
  window_ = Start();
  ShowActive(*window_);
  OpenFromTheMenu(camera);
  ASSERT_NE(window_->live_camera(), nullptr);
  ASSERT_TRUE(WaitForFrames(6));
  ASSERT_TRUE(WaitFor([&] { return live().ShownFrame() != nullptr; }));
  EXPECT_TRUE(window_->ShowsLive());
  EXPECT_GE(ShownLive(), 0) << "a frame as the camera sent it";
  EXPECT_TRUE(Status().startsWith(Q(camera.Url()) + "  ")) << Status().toStdString();
  EXPECT_TRUE(Status().endsWith(" frames/s")) << Status().toStdString();
  EXPECT_EQ(window_->windowTitle(), "Velmorascope - " + Q(camera.Url()));
  EXPECT_EQ(Find<QProgressBar>(*window_, "progressBar").value(), 100);

  // The live snapshot is the frame on screen, as the camera sent it.
  dialogs_.save_answers.push_back(Q(dir_.File("live.jpg")));
  Click("snapshotButton");
  EXPECT_GE(FrameIndex(testing::ReadFile(dir_.File("live.jpg"))), 0);
  EXPECT_TRUE(window_->ShowsLive());

  // Everything that arrived is in the spool, exactly as sent.
  const std::string spool = live().SpoolPath().toStdString();
  EXPECT_TRUE(spool.starts_with(dir_.File("home/.cache/velmorascope/"))) << spool;
  EXPECT_GE(SentRun(testing::ReadFile(spool)), 6);

  // PAUSE holds the frame on screen while frames go on arriving.
  Click("pauseButton");
  EXPECT_FALSE(window_->ShowsLive());
  const int paused = Shown();
  ASSERT_GE(paused, 0);
  const std::int64_t kept = live().KeptFrames();
  ASSERT_TRUE(WaitForFrames(kept + 4));
  EXPECT_EQ(Shown(), paused);

  // BACK and HOME move through what arrived, as through a movie file.
  Click("backButton");
  EXPECT_EQ(Shown(), (paused + 3) % 4);
  Click("homeButton");
  EXPECT_EQ(Shown(), 0) << "the first frame that arrived";
  Click("forwardButton");
  EXPECT_EQ(Shown(), 1);

  // A snapshot is the frame on screen byte for byte.
  dialogs_.save_answers.push_back(Q(dir_.File("shot.jpg")));
  Click("snapshotButton");
  EXPECT_EQ(testing::ReadFile(dir_.File("shot.jpg")), frames_[1]);

  // A range of what arrived exports like any movie's.
  const QPointF at(Find<QProgressBar>(*window_, "progressBar").width(), 7);
  QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::RightButton, Qt::RightButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(&Find(*window_, "progressBar"), &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::RightButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(&Find(*window_, "progressBar"), &release);
  dialogs_.save_answers.push_back(Q(dir_.File("clip.jpg")));
  emit Find<QMenu>(*window_, "exportMenu").aboutToShow();
  Action("exportAction_jpeg-files").trigger();
  ByteVector exported;
  for (int k = 1;; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "clip-%06d.jpg", k);
    if (!std::filesystem::exists(dir_.File(name))) break;
    const ByteVector file = testing::ReadFile(dir_.File(name));
    exported.insert(exported.end(), file.begin(), file.end());
  }
  EXPECT_GE(SentRun(exported), 3) << "frames on from the third, as sent";
  EXPECT_EQ(exported.size() > 0 ? FrameIndex(std::span(exported).first(40000)) : -1, 2);

  // END returns to the live picture, which moves on again.
  Click("endButton");
  EXPECT_TRUE(window_->ShowsLive());
  EXPECT_EQ(Find<QProgressBar>(*window_, "progressBar").value(), 100);
  const std::int64_t before = live().KeptFrames();
  ASSERT_TRUE(WaitForFrames(before + 3));

  // Opening a movie file closes the camera, and its spool goes.
  dialogs_.open_answers.push_back(Q(WriteColourMovie("movie.mjpg")));
  Click("openButton");
  EXPECT_EQ(window_->live_camera(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(spool));
  EXPECT_EQ(window_->windowTitle(), "Velmorascope");
}

TEST_F(LiveCameraTest, RecordsEachFrameAsSentIntoTheChosenFolderRemembered) {
  testing::CameraServer camera(Camera());
  window_ = Start({Q(camera.Url())});
  ShowActive(*window_);
  ASSERT_TRUE(WaitForFrames(2));
  std::filesystem::create_directories(dir_.File("recordings"));
  dialogs_.open_answers.push_back(Q(dir_.File("recordings")));
  emit Find<QMenu>(*window_, "fileMenu").aboutToShow();
  ASSERT_TRUE(Action("recordAction").isEnabled());
  Action("recordAction").trigger();
  ASSERT_EQ(dialogs_.open_requests.size(), 1u);
  EXPECT_TRUE(dialogs_.open_requests[0].folder);
  EXPECT_TRUE(Action("recordAction").isChecked());
  EXPECT_TRUE(window_->windowTitle().endsWith("   [Recording]"));
  EXPECT_TRUE(Status().startsWith("● REC  ")) << Status().toStdString();
  const QString path = live().RecordingPath();
  EXPECT_TRUE(path.startsWith(Q(dir_.File("recordings/127.0.0.1-")))) << path.toStdString();
  EXPECT_TRUE(path.endsWith(".mjpg"));
  const std::int64_t start = live().KeptFrames();
  ASSERT_TRUE(WaitForFrames(start + 5));
  Action("recordAction").trigger();
  EXPECT_FALSE(Action("recordAction").isChecked());
  EXPECT_TRUE(live().RecordingPath().isEmpty());
  EXPECT_GE(SentRun(testing::ReadFile(path.toStdString())), 5);

  // The folder is offered again, from the cameras' own file; the settings
  // file holds none of it.
  dialogs_.open_answers.push_back(std::nullopt);
  Action("recordAction").trigger();  // Cancel: nothing recorded
  EXPECT_EQ(dialogs_.open_requests.back().initial_folder, Q(dir_.File("recordings")));
  window_->close();
  const std::optional<CameraMemory> memory =
      LoadCameraMemory(CameraMemoryFile(Q(SettingsFilePath())));
  ASSERT_TRUE(memory);
  EXPECT_EQ(memory->recording_folder, Q(dir_.File("recordings")));
  EXPECT_EQ(memory->recent, QStringList{Q(camera.Url())});
  const ByteVector settings = testing::ReadFile(SettingsFilePath());
  EXPECT_EQ(std::string(settings.begin(), settings.end()).find("camera"), std::string::npos);
}

// A disk that fills stops the recording with a message; it ends with the
// last whole frame, and the camera is watched on.
TEST_F(LiveCameraTest, AFullDiskStopsTheRecordingKeepingEveryWholeFrame) {
  testing::CameraServer camera(Camera());
  window_ = Start({Q(camera.Url())});
  ShowActive(*window_);
  ASSERT_TRUE(WaitForFrames(1));
  dialogs_.open_answers.push_back(Q(dir_.File("")));
  QString path;
  testing::WithFileSizeLimit(10000, [&] {
    Action("recordAction").trigger();
    path = live().RecordingPath();
    ASSERT_TRUE(WaitFor([&] { return !dialogs_.messages.empty(); }));
  });
  const QRegularExpressionMatch said =
      QRegularExpression(
          "^Recording to \"(.*)\" stopped: File too large\\. (\\d+) frames are "
          "kept\\.$")
          .match(dialogs_.messages.back().text);
  ASSERT_TRUE(said.hasMatch()) << dialogs_.messages.back().text.toStdString();
  EXPECT_EQ(said.captured(1), path);
  EXPECT_EQ(SentRun(testing::ReadFile(path.toStdString())), said.captured(2).toInt());
  EXPECT_FALSE(Action("recordAction").isChecked());
  const std::int64_t arrived = live().ArrivedFrames();
  EXPECT_TRUE(WaitFor([&] { return live().ArrivedFrames() > arrived + 3; }));
}

// A wrong password asks again, saying so; the password is never shown or
// kept.
TEST_F(LiveCameraTest, AWrongLoginAsksAgainAndThePasswordIsNeverShown) {
  testing::CameraOptions options = Camera();
  options.login = "admin:s3cret";
  options.digest = "md5";
  testing::CameraServer camera(options);
  window_ = Start();
  ShowActive(*window_);
  logins_ = {{"admin", "wrong"}, {"admin", "s3cret"}};
  OpenFromTheMenu(camera);
  ASSERT_TRUE(WaitForFrames(3));
  ASSERT_EQ(problems_.size(), 2u);
  EXPECT_EQ(problems_[0], "");
  EXPECT_EQ(problems_[1], "The camera did not take this login (authentication failed). Try again:");
  EXPECT_EQ(recent_offered_[1], 1) << "the address was remembered";
  for (const QString& shown : {Status(), window_->windowTitle()}) {
    EXPECT_FALSE(shown.contains("s3cret")) << shown.toStdString();
  }

  // A login in the address is taken, and shown or kept nowhere.
  address_.clear();
  window_ = Start({Q(camera.Url("admin:s3cret")) + "?token=abc123&size=2"});
  ASSERT_TRUE(WaitForFrames(3));
  EXPECT_TRUE(Status().startsWith(Q(camera.Url()) + "?token=***&size=2")) << Status().toStdString();
  window_->close();
  const ByteVector kept = testing::ReadFile(CameraMemoryFile(Q(SettingsFilePath())).toStdString());
  const std::string text(kept.begin(), kept.end());
  EXPECT_NE(text.find("camera=" + camera.Url() + "?size=2\n"), std::string::npos) << text;
  for (const char* secret : {"s3cret", "abc123", "admin"}) {
    EXPECT_EQ(text.find(secret), std::string::npos) << text;
  }
}

// A camera of its own certificate: a box with its fingerprint; trusted, it
// is watched, and trusted again next time without asking.
TEST_F(LiveCameraTest, ACertificateOfItsOwnIsTrustedForItsAddressWhenThePersonSays) {
  testing::WriteFile(dir_.File("cam.mjpg"), testing::Join(frames_));
  const testing::TlsCamera camera(dir_.File(""), "cam.mjpg");
  if (!camera.ready()) GTEST_SKIP() << "no openssl here";
  window_ = Start();
  ShowActive(*window_);
  address_ = camera.url();
  dialogs_.confirm_answers = {false};
  Action("openCameraAction").trigger();
  ASSERT_TRUE(WaitFor([&] { return !dialogs_.confirmations.empty(); }));
  EXPECT_TRUE(dialogs_.confirmations[0].text.contains(camera.fingerprint()))
      << dialogs_.confirmations[0].text.toStdString();
  EXPECT_EQ(live().State(), LiveCamera::Link::kStopped) << "refused: nothing more";

  dialogs_.confirm_answers = {true};
  Action("openCameraAction").trigger();
  ASSERT_TRUE(WaitFor([&] { return live().ArrivedFrames() >= 4; }));
  EXPECT_EQ(SentRun(testing::ReadFile(live().SpoolPath().toStdString())), 4);
  window_->close();

  window_ = Start({camera.url()});
  ASSERT_TRUE(WaitFor([&] { return live().ArrivedFrames() >= 4; }));
  EXPECT_EQ(dialogs_.confirmations.size(), 2u) << "trusted from the cameras' file";
}

// A camera that goes away: the last frame stays, the status counts down to
// the next try, and the frames come again when the camera does.
TEST_F(LiveCameraTest, ACameraThatGoesAwayIsConnectedAgainAndTheLastFrameStays) {
  testing::CameraOptions options = Camera();
  options.frames_per_connection = 6;
  testing::CameraServer camera(options);
  window_ = Start({Q(camera.Url())});
  ShowActive(*window_);
  ASSERT_TRUE(WaitFor([&] { return Status().contains("Reconnecting in 1 s…"); }))
      << Status().toStdString();
  EXPECT_NE(live().ShownFrame(), nullptr);
  ASSERT_TRUE(WaitForFrames(12));
  EXPECT_GE(camera.Connections(), 2);
  EXPECT_EQ(SentRun(testing::ReadFile(live().SpoolPath().toStdString())), -1)
      << "each connection starts at the first frame again";

  // One that will not take us at all says why, once.
  testing::CameraOptions missing = Camera();
  missing.page = true;
  testing::CameraServer page(missing);
  window_ = Start({Q(page.Url())});
  ASSERT_TRUE(WaitFor([&] { return !dialogs_.messages.empty(); }));
  EXPECT_EQ(dialogs_.messages.back().text, Q(page.Url()) + ": not a camera stream.");
  EXPECT_FALSE(Action("recordAction").isEnabled());
}

// The spool keeps the newest frames past its cap; the oldest read as
// nothing, and HOME finds the oldest kept.
TEST_F(LiveCameraTest, TheSpoolKeepsTheNewestFramesUpToItsCap) {
  frames_.clear();
  for (int i = 0; i < 4; ++i) {
    frames_.push_back(testing::PaddedToSize(testing::ColourFrame(64, 48, i), 300000));
  }
  const std::string memory = CameraMemoryFile(Q(SettingsFilePath())).toStdString();
  std::filesystem::create_directories(std::filesystem::path(memory).parent_path());
  testing::WriteFile(
      memory, {'s', 'p', 'o', 'o', 'l', '-', 'c', 'a', 'p', '-', 'm', 'i', 'b', '=', '1', '\n'});
  testing::CameraServer camera(Camera(5));
  window_ = Start({Q(camera.Url())});
  ShowActive(*window_);
  ASSERT_TRUE(WaitFor([&] { return live().ArrivedFrames() >= 12; }));
  EXPECT_GT(live().OldestOffset(), 0);
  EXPECT_LE(live().KeptFrames(), 4);
  const std::string spool = live().SpoolPath().toStdString();
  struct stat info {};
  ASSERT_EQ(::stat(spool.c_str(), &info), 0);
  EXPECT_LE(info.st_blocks * 512, (std::int64_t{1} << 20) + 2 * 300000 + 65536)
      << "the bytes before the cap are given back";
  Click("pauseButton");
  Click("homeButton");
  EXPECT_EQ(window_->player().CurrentPos() - 300000, live().OldestOffset())
      << "the oldest frame kept, whole";
  EXPECT_TRUE(dialogs_.messages.empty());
}

}  // namespace
}  // namespace velmora
