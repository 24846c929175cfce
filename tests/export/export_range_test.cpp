/*
 * Tests of the export range as the person sets it on the window's movie bar, using the fixture's
 * twelve 40000-byte frames. Press sends a press and a release to the bar. Some button and modifier
 * combinations set the end marker, on a whole percent of the movie; the others seek. An end before
 * the start is refused with a message, but its offset is still stored. The Export menu updates
 * which of its commands are enabled only when it opens. Clear hides the markers but keeps the end.
 * Restore brings back the selection from the last export without reading a frame, and the
 * selection survives opening another movie.
 */
#include "export/export_range.h"

#include <gtest/gtest.h>

#include "export_fixture.h"
#include "movie/navigation.h"

namespace velmora {
namespace {

using testing::ByteVector;
using testing::Find;

// Adds lookup of the marker widgets by object name and a shortcut for whether a command is
// enabled.
class RangeTest : public testing::ExportTest {
 protected:
  QWidget& Marker(const char* name) { return Find(*window_, name); }
  bool Enabled(const char* action) { return Action(action).isEnabled(); }
};

// The two frames plus zero padding make exactly 1,000,000 bytes. The marker is drawn three pixels
// right of the press: 233 gives 236, as 100 and 400 give 103 and 403 further down.
TEST_F(RangeTest, TheEndMarkerLiesOnAWholePercentOfTheMovie) {
  // 1,000,000 bytes, a bar 465 wide, a right click at 233: 50 %.
  const ByteVector tail(1000000 - 2 * kFrameLength, 0);
  OpenWindow({frames_[0], frames_[1], tail});
  ASSERT_EQ(bar().width(), 465);
  Press(Qt::RightButton, 233);
  EXPECT_EQ(range().end_pos(), 500000);
  EXPECT_EQ(Marker("endMarker").x(), 236);
  EXPECT_TRUE(Marker("endMarker").isVisible());
  EXPECT_TRUE(Marker("startMarker").isVisible());
  EXPECT_EQ(Marker("endMarker").y(), 352);
  EXPECT_TRUE(dialogs_.messages.empty());
  // Opening the movie leaves the position after the first frame, at kFrameLength; the right press
  // must leave it there.
  EXPECT_EQ(player().CurrentPos(), kFrameLength) << "the press does not seek";
}

TEST_F(RangeTest, WhichPressesSetTheEndMarker) {
  struct Case {
    Qt::MouseButton button;
    Qt::KeyboardModifiers keys;
    bool sets_end;
  };
  // Right, Shift and Control set the end, even with Alt on a right press. A middle press alone,
  // and a left press with only Alt, seek instead.
  const std::vector<Case> cases = {
      {Qt::RightButton, Qt::NoModifier, true},     {Qt::LeftButton, Qt::ShiftModifier, true},
      {Qt::LeftButton, Qt::ControlModifier, true}, {Qt::MiddleButton, Qt::ShiftModifier, true},
      {Qt::RightButton, Qt::AltModifier, true},    {Qt::MiddleButton, Qt::NoModifier, false},
      {Qt::LeftButton, Qt::AltModifier, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Q("button " + std::to_string(c.button)).toStdString());
    // Home puts the position back at kFrameLength, so any press that seeks moves away from it.
    player().Home();
    range().Clear();
    Press(c.button, 300, c.keys);
    EXPECT_EQ(Marker("endMarker").isVisible(), c.sets_end);
    EXPECT_EQ(player().CurrentPos() == kFrameLength, c.sets_end) << "a seek moves";
  }
}

TEST_F(RangeTest, AnEndBeforeTheStartIsRefusedButKept) {
  // With the start at the movie's end, a press at 400 lies before it.
  player().End();  // CurrentPos at the end of the movie
  Press(Qt::RightButton, 400);
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].text, "End point must be after Start point.");
  EXPECT_EQ(dialogs_.messages[0].icon, MessageIcon::kNone);
  EXPECT_FALSE(Marker("endMarker").isVisible()) << "the markers stay as they were";
  // The refused end still becomes the range's end: the offset at bar position 400 of 465.
  EXPECT_EQ(range().end_pos(), OffsetAtBarPosition(BarPositionAt(400, 465), MovieSize()));

  // An end exactly at the start is accepted, though nothing can be exported.
  player().ReturnTo(0, 0);
  // With the start at byte 0, a press at 0 puts the end exactly on the start. No second message
  // appears, but the range is empty, so export stays disabled.
  Press(Qt::RightButton, 0);
  EXPECT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_TRUE(Marker("endMarker").isVisible());
  OpenExportMenu();
  EXPECT_FALSE(Enabled("exportAction"));
}

TEST_F(RangeTest, ReleasingOverAReversedRangeSaysSo) {
  // 232 of 465 is just under half of the movie.
  Press(Qt::RightButton, 232);  // the middle of the movie
  Press(Qt::LeftButton, 100);   // a start before it
  EXPECT_TRUE(dialogs_.messages.empty());
  Press(Qt::LeftButton, 400);  // a start past the end: the seek goes, the release says so
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].text, "End point must be after Start point.");
  // The seek has already moved the start marker to 403 before the release reports the reversal.
  EXPECT_EQ(Find(*window_, "startMarker").x(), 403);
}

TEST_F(RangeTest, TheExportMenuSetsItsCommandsEachTimeItOpens) {
  OpenExportMenu();
  EXPECT_FALSE(Enabled("exportAction"));
  EXPECT_FALSE(Enabled("stopExportAction"));
  EXPECT_FALSE(Enabled("clearMarkersAction"));
  EXPECT_FALSE(Enabled("restoreMarkersAction"));
  EXPECT_TRUE(Enabled("compressionOptionsAction"));
  EXPECT_TRUE(Enabled("beepAction"));
  EXPECT_TRUE(Enabled("frameRateAction"));

  // Setting the end does not enable export by itself; the commands change only on the next menu
  // opening.
  MarkEndAtTheEnd();
  EXPECT_FALSE(Enabled("exportAction")) << "only when the menu opens";
  OpenExportMenu();
  EXPECT_TRUE(Enabled("exportAction"));
  EXPECT_TRUE(Enabled("clearMarkersAction"));

  // With the movie closed there is no stream, so both export and compression options are disabled.
  player().Close();
  OpenExportMenu();
  EXPECT_FALSE(Enabled("exportAction")) << "no stream";
  EXPECT_FALSE(Enabled("compressionOptionsAction"));
}

TEST_F(RangeTest, ClearHidesTheMarkersAndKeepsTheEnd) {
  MarkEndAtTheEnd();
  const std::int64_t end = range().end_pos();
  Action("clearMarkersAction").trigger();
  EXPECT_FALSE(Marker("startMarker").isVisible());
  EXPECT_FALSE(Marker("endMarker").isVisible());
  // Hidden markers are also moved back to x 0, while the stored end is untouched.
  EXPECT_EQ(Marker("startMarker").x(), 0);
  EXPECT_EQ(Marker("endMarker").x(), 0);
  EXPECT_EQ(range().end_pos(), end);
}

TEST_F(RangeTest, RestoreBringsBackTheLastExportsSelectionWithoutReadingAFrame) {
  Press(Qt::LeftButton, 100);
  Press(Qt::RightButton, 400);
  const std::int64_t start = player().CurrentPos();
  const int progress = player().BarPosition();
  // Answering 0 to the compression dialog abandons the export, which still hides the markers and
  // makes the selection restorable.
  dialogs_.compression_answers.push_back(0);  // the export is abandoned at the codec
  Export("abandoned.avi");
  EXPECT_FALSE(Marker("endMarker").isVisible());
  OpenExportMenu();
  EXPECT_TRUE(Enabled("restoreMarkersAction"));

  // Playback starts from the first frame, so a restore that read a frame or paused playback would
  // show in the checks below.
  player().Home();
  player().Run();
  const JpegPicture* shown = player().Picture();
  Action("restoreMarkersAction").trigger();
  EXPECT_EQ(player().CurrentPos(), start);
  EXPECT_EQ(player().StreamPosition(), start) << "the stream stands at the restored start";
  EXPECT_EQ(player().BarPosition(), progress);
  EXPECT_EQ(range().end_pos(), OffsetAtBarPosition(BarPositionAt(400, 465), MovieSize()));
  EXPECT_EQ(Marker("startMarker").x(), 103);
  EXPECT_EQ(Marker("endMarker").x(), 403);
  EXPECT_TRUE(Marker("startMarker").isVisible());
  EXPECT_EQ(player().Picture(), shown) << "no frame read";
  EXPECT_TRUE(player().Playing()) << "playback untouched";

  // The selection outlives the movie.
  player().Open(testing::Q(WriteColourMovie("other.mjpg")));
  OpenExportMenu();
  EXPECT_TRUE(Enabled("restoreMarkersAction"));
}

}  // namespace
}  // namespace velmora
