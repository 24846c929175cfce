#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTest>

#include "app/widgets/speed_button.h"
#include "file_size_limit.h"
#include "window_fixture.h"

namespace velmora {
namespace {

using testing::ByteVector;
using testing::Find;
using testing::Q;

class SnapshotTest : public testing::WindowTest {
 protected:
  void SetUp() override {
    // Equal lengths, so that a back step lands just inside the next frame.
    for (int i = 0; i < 3; ++i) {
      frames_.push_back(testing::PaddedToSize(testing::ColourFrame(48, 32, i), 1500));
    }
    window_ = Start({Q(WriteMovie("movie.mjpg", frames_))});
  }
  Player& player() { return window_->player(); }
  void ClickSnap() { QTest::mouseClick(&Find(*window_, "snapshotButton"), Qt::LeftButton); }
  // Snaps into `name`; the bytes written, empty when no file was made.
  ByteVector Snap(const std::string& name) {
    dialogs_.save_answers.push_back(Q(name));
    ClickSnap();
    return std::filesystem::exists(name) ? testing::ReadFile(name) : ByteVector{};
  }
  static ByteVector WithoutD9(const ByteVector& f) { return ByteVector(f.begin(), f.end() - 1); }

  std::vector<ByteVector> frames_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(SnapshotTest, SavesTheFramesBytesAsTheyAreInTheMovie) {
  player().StepForward();
  EXPECT_EQ(Snap(dir_.File("forward.jpg")), WithoutD9(frames_[1]));
  ASSERT_EQ(dialogs_.save_requests.size(), 1u);
  const FileDialogRequest& request = dialogs_.save_requests[0];
  EXPECT_EQ(request.name_filters, QStringList{"JPEG Image File (*.jpg) (*.jpg)"});
  EXPECT_EQ(request.default_suffix, "jpg");
  EXPECT_TRUE(request.confirm_overwrite);
  EXPECT_TRUE(request.preview_pictures);
  EXPECT_EQ(request.initial_folder, Q(dir_.File("home"))) << "the documents folder";
}

TEST_F(SnapshotTest, AfterEndTheWholeTailIsSaved) {
  const ByteVector trailing = {'t', 'a', 'i', 'l'};
  player().Open(Q(WriteMovie("tail.mjpg", {frames_[0], frames_[2], trailing})));
  player().End();
  EXPECT_EQ(Snap(dir_.File("end.jpg")), testing::Join({frames_[2], trailing}));
}

TEST_F(SnapshotTest, AfterAFailedShowTheEarlierFrameIsSaved) {
  player().StepForward();  // frame 1
  player().StepBack();     // frame 0, CurrentPos inside frame 1
  player().StepForward();  // the rest of frame 1: no start marker, not shown
  EXPECT_EQ(Snap(dir_.File("earlier.jpg")), WithoutD9(frames_[0]));
}

TEST_F(SnapshotTest, PlaybackPausesForTheDialogAndResumes) {
  player().Run();
  bool playing_during_dialog = true;
  dialogs_.while_open = [&] { playing_during_dialog = player().Playing(); };
  Snap(dir_.File("a.jpg"));
  EXPECT_FALSE(playing_during_dialog);
  EXPECT_TRUE(player().Playing());

  dialogs_.save_answers.push_back(std::nullopt);
  playing_during_dialog = true;
  ClickSnap();
  EXPECT_FALSE(playing_during_dialog);
  EXPECT_TRUE(player().Playing()) << "after cancel too";
  EXPECT_TRUE(Find<SpeedButton>(*window_, "runButton").isChecked());
}

TEST_F(SnapshotTest, ABareNameGetsJpgAndIsOfferedAgain) {
  EXPECT_FALSE(Snap(dir_.File("bare")).size());
  EXPECT_TRUE(std::filesystem::exists(dir_.File("bare.jpg")));
  // A name with a dot of its own is written as the dialog asked about it.
  EXPECT_FALSE(Snap(dir_.File("shot.")).empty());
  EXPECT_FALSE(std::filesystem::exists(dir_.File("shot..jpg")));
  Snap(dir_.File("other.png"));
  EXPECT_TRUE(std::filesystem::exists(dir_.File("other.png")));
  ASSERT_EQ(dialogs_.save_requests.size(), 3u);
  EXPECT_EQ(dialogs_.save_requests[1].remembered_name, Q(dir_.File("bare.jpg")));
}

TEST_F(SnapshotTest, WithoutAPictureNothingIsWritten) {
  window_ = Start();
  // A movie whose first frame cannot be shown enables the button all the same.
  EXPECT_THROW(window_->player().Open(Q(WriteMovie("empty.mjpg", {ByteVector{'x'}}))), JpegError);
  dialogs_.messages.clear();
  EXPECT_TRUE(Snap(dir_.File("none.jpg")).empty());
  EXPECT_FALSE(std::filesystem::exists(dir_.File("none.jpg")));
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(SnapshotTest, AFileThatCannotBeCreatedIsReportedAndPlaybackStaysPaused) {
  testing::WriteFile(dir_.File("plain"), {'x'});
  player().Run();
  dialogs_.save_answers.push_back(Q(dir_.File("plain/shot.jpg")));
  ClickSnap();
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].text,
            "Cannot create file \"" + Q(dir_.File("plain/shot.jpg")) + "\". Not a directory.");
  EXPECT_FALSE(player().Playing());
  EXPECT_TRUE(Find<SpeedButton>(*window_, "runButton").isChecked());
}

TEST_F(SnapshotTest, OnlyRegularFilesAreWrittenAndAFullDiskLeavesNoPartialFile) {
  // A device, a pipe, a folder: refused at once, the node left alone. The
  // dialog adds .jpg to a bare name, so each is reached by a name with a dot.
  const std::string fifo = dir_.File("pipe.jpg");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/full", dir_.File("full.jpg"));
  std::filesystem::create_directory(dir_.File("folder.jpg"));
  struct Case {
    std::string path;
    const char* reason;
  };
  for (const Case& c :
       {Case{dir_.File("full.jpg"), "Invalid argument"}, Case{fifo, "Invalid argument"},
        Case{dir_.File("folder.jpg"), "Is a directory"}}) {
    dialogs_.messages.clear();
    dialogs_.save_answers.push_back(Q(c.path));
    ClickSnap();
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text,
              "Cannot create file \"" + Q(c.path) + "\". " + c.reason + ".");
  }
  struct stat device {};
  ASSERT_EQ(::stat("/dev/full", &device), 0);
  EXPECT_TRUE(S_ISCHR(device.st_mode)) << "the device itself is left alone";

  // A regular file cut short: the old file stays as it was.
  dialogs_.messages.clear();
  const std::string path = dir_.File("old.jpg");
  testing::WriteFile(path, {'o', 'l', 'd'});
  dialogs_.save_answers.push_back(Q(path));
  testing::WithFileSizeLimit(100, [&] { ClickSnap(); });
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].text, "Cannot write file \"" + Q(path) + "\". File too large.");
  EXPECT_EQ(testing::ReadFile(path), (ByteVector{'o', 'l', 'd'}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 6)
      << "no stray file";
}

}  // namespace
}  // namespace velmora
