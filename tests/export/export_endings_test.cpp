// How an export ends when the movie, the target or the disk is not what the
// person expects: every export ends, says "complete" only of a file that
// exists, and never harms the recording.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTimer>
#include <filesystem>

#include "export_fixture.h"
#include "platform/avi_writer.h"

namespace velmora {
namespace {

using testing::ByteVector;
using testing::Find;
using testing::Q;

// A frame that loads but cannot be decompressed: a progressive scan cut
// short by a bad byte.
ByteVector BrokenFrame(int index, std::size_t length) {
  // Finds the last scan header, skips its marker, its length and its component list, whose size
  // comes from the count byte at offset 4, and overwrites the byte after that. With one component,
  // the byte changed is at last_sos + 8.
  ByteVector broken = testing::ColourFrame(64, 48, index, {.progressive = true});
  std::size_t last_sos = 0;
  for (std::size_t i = 0; i + 1 < broken.size(); ++i) {
    if (broken[i] == 0xFF && broken[i + 1] == 0xDA) last_sos = i;
  }
  broken[last_sos + 5 + 2 * broken[last_sos + 4] + 1] = 0x7F;
  // Padded to the requested length, so the broken frame keeps the same size as the frames around
  // it.
  return testing::PaddedToSize(broken, length);
}

class ExportEndingTest : public testing::ExportTest {
 protected:
  // Runs on top of the base setup: reference pixels for each frame, colour frames copied,
  // compression options unchecked, beep action triggered, runaway timer started.
  void SetUp() override {
    testing::ExportTest::SetUp();
    for (int k = 0; k < static_cast<int>(frames_.size()); ++k)
      references_.push_back(ReferenceBgr(k));
    colour_frames_ = frames_;
    UncheckCompressionOptions();
    Action("beepAction").trigger();
    // An export that would run on for ever is stopped, so that the test
    // fails instead of filling the disk.
    QObject::connect(&runaway_, &QTimer::timeout, [this] {
      // A 0 ms timer fires on every event-loop pass; at pass 5000 the controller is asked to stop.
      if (++passes_ == 5000) window_->export_controller().RequestStop();
    });
    // The timer keeps running through every export in the test.
    runaway_.start(0);
  }
  std::vector<ByteVector> Frames(int count) const {
    return {colour_frames_.begin(), colour_frames_.begin() + count};
  }
  // Returns -1 when the file cannot be probed, for example when it does not exist.
  int FramesIn(const std::string& path) {
    const auto probed = testing::Probe(path);
    return probed ? testing::FramesRead(*probed) : -1;
  }
  // The written frames, as the numbers of the colour frames their pixels
  // are; -1 for one that is none of them.
  std::vector<int> WrittenFrames(const std::string& path) {
    const auto decoded = testing::DecodedFrames(path, "bgr24");
    std::vector<int> out;
    if (!decoded) return out;
    const std::size_t size = 64 * 48 * 3;
    for (std::size_t at = 0; at + size <= decoded->size(); at += size) {
      const ByteVector frame(decoded->begin() + static_cast<std::ptrdiff_t>(at),
                             decoded->begin() + static_cast<std::ptrdiff_t>(at + size));
      const auto found = std::find(references_.begin(), references_.end(), frame);
      out.push_back(found == references_.end() ? -1
                                               : static_cast<int>(found - references_.begin()));
    }
    return out;
  }
  std::size_t EntriesInDir() const {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(dir_.path()), {}));
  }

  std::vector<ByteVector> colour_frames_;  // of 64 x 48, 40000 bytes each
  std::vector<ByteVector> references_;     // as libjpeg decodes them
  // runaway_ and passes_ together stop an export that never ends, as set up in SetUp.
  QTimer runaway_;
  int passes_ = 0;
};

TEST_F(ExportEndingTest, AnExportWhoseEndLiesPastTheMovieEndsWithItsLastFrame) {
  struct Case {
    const char* what;
    bool restore_onto_short;  // else the short movie is opened during the export
  };
  for (const Case& c : {Case{"a selection restored onto a shorter movie", true},
                        Case{"a shorter movie opened during the export", false}}) {
    SCOPED_TRACE(c.what);
    OpenWindow(colour_frames_);
    UncheckCompressionOptions();
    // The short movie has 3 frames, fewer than the open movie.
    const std::string short_movie = WriteMovie("short.mjpg", Frames(3));
    Press(Qt::LeftButton, 0);
    MarkEndAtTheEnd();
    if (c.restore_onto_short) {
      // The first export, long.avi, saves the markers that are then restored onto the short movie,
      // so the selection's end lies past its last frame.
      ASSERT_EQ(LastMessage(), QString());
      const std::string first = Export("long.avi");
      ASSERT_EQ(LastMessage(), Completion(first));
      player().Open(Q(short_movie));
      OpenExportMenu();
      Action("restoreMarkersAction").trigger();
    }
    int frames = 0;
    if (!c.restore_onto_short) {
      OnEachFrame([&] {
        // The open is deferred with singleShot(0), so it happens after the picture handler
        // returns, with the export already under way.
        if (++frames == 2) QTimer::singleShot(0, [&] { player().Open(Q(short_movie)); });
      });
    }
    const std::string path = Export("short.avi");
    // Disconnects the OnEachFrame handler so it cannot fire during the next case.
    QObject::disconnect(&player(), &Player::pictureChanged, window_.get(), nullptr);
    EXPECT_EQ(LastMessage(), Completion(path));
    EXPECT_FALSE(window_->export_controller().Exporting());
    const int written = FramesIn(path);
    EXPECT_GT(written, 0);
    // When opened mid-export, up to 2 frames from the long movie plus the short movie's 3 are
    // allowed.
    EXPECT_LE(written, c.restore_onto_short ? 3 : 2 + 3) << "at most the short movie's frames";
  }
}

TEST_F(ExportEndingTest, AFailureThatLeavesNoFileSaysOnlyTheErrorWithoutTheSound) {
  struct Case {
    const char* what;
    const char* fps;
    int target_mode;  // an existing target of this mode, or none (-1)
    bool taken_meanwhile;
  };
  // Each case must fail before any file is placed: no stream at rate 0, a rate too large for the
  // file, a read-only target, a target with no permissions, or a folder created at the target path
  // partway through.
  const std::vector<Case> cases = {
      {"no stream: a rate of 0", "0", -1, false},
      {"a rate the file cannot hold", "65536", -1, false},
      {"a read-only target", "1", 0444, false},
      {"a target nobody may touch", "1", 0000, false},
      {"a folder takes the place before the end", "1", -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Per-case state is reset, and the window reopens with the new rate setting.
    dialogs_.messages.clear();
    sounds_ = 0;
    WriteFramesPerSecondSetting(c.fps);
    OpenWindow(colour_frames_);
    UncheckCompressionOptions();
    Action("beepAction").trigger();
    MarkEndAtTheEnd();
    const std::string path = dir_.File("target.avi");
    // remove_all also clears the previous case's folder at the same path.
    std::filesystem::remove_all(path);
    if (c.target_mode >= 0) {
      testing::WriteFile(path, {'o', 'l', 'd'});
      ::chmod(path.c_str(), static_cast<mode_t>(c.target_mode));
    }
    int frames = 0;
    OnEachFrame([&] {
      // On the second frame a folder is created at the target path, so the path is taken before
      // the file is placed.
      if (c.taken_meanwhile && ++frames == 2) std::filesystem::create_directories(path + "/in");
    });
    // The directory is counted after the old target is created, so that target is not counted as
    // stray.
    const std::size_t entries = EntriesInDir();
    Export("target.avi");
    QObject::disconnect(&player(), &Player::pictureChanged, window_.get(), nullptr);

    // Only the error message appears, with no completion message and no beep, and the controls are
    // enabled again.
    EXPECT_EQ(Messages(), QStringList{"Error during Write to AVI File."});
    EXPECT_EQ(sounds_, 0);
    EXPECT_EQ(AviWritersOpen(), 0);
    EXPECT_TRUE(Find(*window_, "controlPanel").isEnabled());
    // In the folder case, the folder itself is the one extra entry.
    EXPECT_EQ(EntriesInDir(), entries + (c.taken_meanwhile ? 1 : 0)) << "nothing stray";
    if (c.target_mode >= 0) {
      // The old target keeps its bytes and its mode. It is then made 0644 so that the next case
      // can remove it.
      EXPECT_EQ(testing::ReadFile(path), (ByteVector{'o', 'l', 'd'}));
      struct stat info {};
      ::stat(path.c_str(), &info);
      EXPECT_EQ(info.st_mode & 07777, static_cast<mode_t>(c.target_mode));
      ::chmod(path.c_str(), 0644);
    }
  }
}

TEST_F(ExportEndingTest, ADamagedFrameIsTheSameWhetherOrNotTheWindowPaintedIt) {
  std::vector<ByteVector> movie = Frames(8);
  // Only frame 4 is broken, and it keeps the usual frame length.
  movie[4] = BrokenFrame(4, kFrameLength);
  for (const bool painted : {true, false}) {
    SCOPED_TRACE(painted ? "painted" : "hidden");
    dialogs_.messages.clear();
    OpenWindow(movie);
    // The hidden case checks that the result does not depend on painting.
    if (!painted) window_->hide();
    UncheckCompressionOptions();
    MarkEndAtTheEnd();
    const std::string path = Export(painted ? "painted.avi" : "hidden.avi");
    // Exactly two boxes: the JPEG error for frame 4, then the completion.
    ASSERT_EQ(dialogs_.messages.size(), 2u) << Messages().join(" | ").toStdString();
    EXPECT_TRUE(dialogs_.messages[0].text.startsWith("JPEG error #"));
    EXPECT_EQ(dialogs_.messages[0].icon, MessageIcon::kError);
    EXPECT_EQ(dialogs_.messages[1].text, Completion(path));
    EXPECT_EQ(window_->export_controller().DamagedFrames(), 1);
    // In the fifth slot, frame 3's pixels appear again.
    EXPECT_EQ(WrittenFrames(path), (std::vector<int>{1, 2, 3, 3, 5}))
        << "the picture before the damaged frame stands in for it";
  }
}

TEST_F(ExportEndingTest, ADamagedFirstFrameStartsTheFileAtTheFirstFrameThatDecodes) {
  std::vector<ByteVector> movie = Frames(8);
  // Frames 0 and 1 are both broken, so the first frame that decodes is frame 2.
  movie[0] = BrokenFrame(0, kFrameLength);
  movie[1] = BrokenFrame(1, kFrameLength);
  OpenWindow(movie);
  window_->hide();
  dialogs_.messages.clear();  // the box of the frame shown at the open
  UncheckCompressionOptions();
  Action("beepAction").trigger();
  MarkEndAtTheEnd();
  const std::string path = Export("first.avi");
  ASSERT_EQ(dialogs_.messages.size(), 2u) << Messages().join(" | ").toStdString();
  EXPECT_TRUE(dialogs_.messages[0].text.startsWith("JPEG error #"));
  EXPECT_EQ(dialogs_.messages[1].text, Completion(path));
  EXPECT_EQ(WrittenFrames(path), (std::vector<int>{2, 3, 4, 5}));
  // One beep, because the export completed.
  EXPECT_EQ(sounds_, 1);

  // None in the range decodes: the one box, and no file.
  dialogs_.messages.clear();
  sounds_ = 0;
  // Every frame is broken, so nothing in the range can start a file.
  for (auto& frame : movie) frame = BrokenFrame(0, kFrameLength);
  OpenWindow(movie);
  window_->hide();
  dialogs_.messages.clear();
  UncheckCompressionOptions();
  Action("beepAction").trigger();
  MarkEndAtTheEnd();
  const std::string none = Export("none.avi");
  // Only the JPEG error box appears: no completion message, no file, no beep, no open writer, and
  // the export is no longer running.
  ASSERT_EQ(dialogs_.messages.size(), 1u) << Messages().join(" | ").toStdString();
  EXPECT_TRUE(dialogs_.messages[0].text.startsWith("JPEG error #"));
  EXPECT_FALSE(std::filesystem::exists(none));
  EXPECT_EQ(sounds_, 0);
  EXPECT_EQ(AviWritersOpen(), 0);
  EXPECT_FALSE(window_->export_controller().Exporting());
  EXPECT_TRUE(Find(*window_, "controlPanel").isEnabled());
}

TEST_F(ExportEndingTest, AStretchTheStepCanOnlyCreepThroughIsOneDamagedPlace) {
  struct Case {
    const char* what;
    ByteVector in_place_of_frame_3;  // with junk before it, or in its place
    bool junk_before;
  };
  // 170000 bytes of junk, and a real frame 3 padded to 200000 bytes.
  const ByteVector junk(170000, 'x');
  const ByteVector large = testing::PaddedToSize(testing::ColourFrame(64, 48, 3), 200000);
  for (const Case& c : {Case{"170000 bytes that are no image", junk, true},
                        Case{"a frame larger than the window", large, false}}) {
    SCOPED_TRACE(c.what);
    std::vector<ByteVector> movie = Frames(6);
    if (c.junk_before) {
      // Inserting the junk shifts the later frames by one, giving 7 entries. Replacing frame 3
      // instead keeps 6.
      movie.insert(movie.begin() + 3, c.in_place_of_frame_3);
    } else {
      movie[3] = c.in_place_of_frame_3;
    }
    OpenWindow(movie);
    UncheckCompressionOptions();
    MarkEndAtTheEnd();
    const std::string path = Export("stretch.avi");
    EXPECT_EQ(LastMessage(), Completion(path));
    // Either stretch counts as one damaged frame, not several.
    EXPECT_EQ(window_->export_controller().DamagedFrames(), 1);
    // Frame 3's start lies inside the stretch, so it goes with it; frame 5
    // lies in the window that reaches the end of the range.
    EXPECT_EQ(WrittenFrames(path), (std::vector<int>{1, 2, 2, 4}));
  }
}

TEST_F(ExportEndingTest, TheOpenMovieIsNeverTheTarget) {
  const std::string movie = dir_.File("movie.mjpg");
  const ByteVector before = testing::ReadFile(movie);
  // A symbolic link and a hard link both lead to the movie under names that end in .avi.
  std::filesystem::create_symlink(movie, dir_.File("link.avi"));
  std::filesystem::create_hard_link(movie, dir_.File("hard.avi"));
  for (const char* name : {"movie.mjpg", "link.avi", "hard.avi"}) {
    SCOPED_TRACE(name);
    dialogs_.messages.clear();
    MarkEndAtTheEnd();
    // Each name is refused with the same message, and the movie, the selection and the controls
    // are left as they were.
    const std::string path = Export(name);
    EXPECT_EQ(Messages(),
              QStringList{Q(path) + " is the movie being exported; choose another name."});
    EXPECT_EQ(testing::ReadFile(movie), before);
    EXPECT_TRUE(Find(*window_, "startMarker").isVisible()) << "the selection is kept";
    EXPECT_TRUE(Find(*window_, "controlPanel").isEnabled());
    EXPECT_FALSE(window_->export_controller().Exporting());
  }
  // The link is not replaced by a file.
  EXPECT_TRUE(std::filesystem::is_symlink(dir_.File("link.avi")));
}

TEST_F(ExportEndingTest, AStopAskedForOutsideAnExportNeverReachesTheNext) {
  MarkEndAtTheEnd();
  int frames = 0;
  OnEachFrame([&] {
    // Opening the export menu on the second frame enables "Stop Export" while the export runs.
    if (++frames == 2) OpenExportMenu();  // "Stop Export" is offered from here on
  });
  Export("first.avi");
  QObject::disconnect(&player(), &Player::pictureChanged, window_.get(), nullptr);
  // After the first export ends, the action stays enabled because the menu was not rebuilt, so it
  // can be triggered with no export running.
  ASSERT_TRUE(Action("stopExportAction").isEnabled()) << "the menu was not opened again";
  Action("stopExportAction").trigger();

  // Returns to the start and marks the end again, for the second export.
  player().Home();
  MarkEndAtTheEnd();
  const int expected = FramesByTheLoopBound();
  const std::string path = Export("second.avi");
  // The second export must write its full count, so the earlier stop request must not carry over
  // to it.
  EXPECT_EQ(FramesIn(path), expected);
}

}  // namespace
}  // namespace velmora
