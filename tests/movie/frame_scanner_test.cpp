/*
 * Tests the byte-level scanner that splits a stream of JPEG frames laid end to end. FindEndMarker
 * and FindStartMarker search a window for FF D9 and FF D8 pairs. ReadScanWindow reads a window
 * from a stream at an offset. CutForward, CutJogBack and CutEnd turn a window into a FrameCut
 * holding start, end and the frame's bytes. JogBackWindowPlace and EndWindowPlace choose where
 * back and end reads begin. MemoryStream stands in for the file, so each test can also check where
 * reading left the stream position.
 */
#include "movie/frame_scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "jpeg_fixtures.h"
#include "memory_stream.h"

namespace velmora {
namespace {

using testing::ByteVector;
using testing::MemoryStream;

// argument is the from index for the end search and the upto index for the start search; expected
// is nullopt when no pair qualifies.
struct SearchCase {
  const char* name;
  ByteVector window;
  std::int64_t argument;
  std::optional<std::int64_t> expected;
};

// GoogleTest prints a failing parameter through PrintTo, so a failure shows the case's name
// instead of raw bytes.
void PrintTo(const SearchCase& c, std::ostream* os) {
  *os << c.name;
}

class FindEndMarkerTest : public ::testing::TestWithParam<SearchCase> {};

// The pair's FF may stand just before from: {00, FF, D9} with from 2 gives 2. The FF must lie
// inside the window, though, so a D9 at index 0 is never matched.
TEST_P(FindEndMarkerTest, FindsTheD9OfTheFirstPairAtOrAfterFrom) {
  const auto& c = GetParam();
  EXPECT_EQ(FindEndMarker(c.window, c.argument), c.expected);
}

// Test names are built from the index because the case names contain spaces, which GoogleTest does
// not accept in names.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindEndMarkerTest,
    ::testing::Values(
        SearchCase{"empty window", {}, 0, std::nullopt},
        SearchCase{"pair at the very start", {0xFF, 0xD9, 0x00}, 0, 1},
        SearchCase{"lone D9 first: its FF lay before the window", {0xD9, 0x00}, 0, std::nullopt},
        SearchCase{"FF FF D9 yields the D9", {0x00, 0xFF, 0xFF, 0xD9}, 0, 3},
        SearchCase{"FF just before from still counts", {0x00, 0xFF, 0xD9}, 2, 2},
        SearchCase{"from beyond the last byte", {0xFF, 0xD9}, 2, std::nullopt},
        SearchCase{"skips pairs before from", {0xFF, 0xD9, 0xFF, 0xD9}, 2, 3},
        SearchCase{"start marker is not an end", {0xFF, 0xD8, 0xD9}, 0, std::nullopt},
        SearchCase{"FF as last byte", {0x00, 0xFF}, 0, std::nullopt},
        SearchCase{"a run of FF ending the window", {0xFF, 0xFF, 0xFF, 0xFF}, 0, std::nullopt},
        SearchCase{"a run of FF, then D9", {0xFF, 0xFF, 0xFF, 0xFF, 0xD9}, 0, 4},
        SearchCase{"a run of FF, then another byte", {0xFF, 0xFF, 0x00, 0xFF, 0xD9}, 0, 4},
        SearchCase{"from inside a run", {0xFF, 0xFF, 0xFF, 0xD9, 0xFF, 0xD9}, 4, 5}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

class FindStartMarkerTest : public ::testing::TestWithParam<SearchCase> {};

// upto bounds the index of the D8, not of the FF, so {FF, FF, FF, D8} with upto 2 finds nothing.
// An upto above n - 1 acts as n - 1, so {00, FF, D8} with upto 99 gives 1.
TEST_P(FindStartMarkerTest, FindsTheFFOfTheLastPairAtOrBeforeUpto) {
  const auto& c = GetParam();
  EXPECT_EQ(FindStartMarker(c.window, c.argument), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindStartMarkerTest,
    ::testing::Values(
        SearchCase{"empty window", {}, 5, std::nullopt},
        SearchCase{"upto 0 finds nothing", {0xFF, 0xD8}, 0, std::nullopt},
        SearchCase{"upto at the D8", {0xFF, 0xD8}, 1, 0},
        SearchCase{"upto above n-1 starts at n-1", {0x00, 0xFF, 0xD8}, 99, 1},
        SearchCase{"FF FF D8 yields the second FF", {0xFF, 0xFF, 0xD8}, 2, 1},
        SearchCase{"last of two", {0xFF, 0xD8, 0x00, 0xFF, 0xD8}, 4, 3},
        SearchCase{
            "from an earlier result finds the one before", {0xFF, 0xD8, 0x00, 0xFF, 0xD8}, 3, 0},
        SearchCase{"negative upto", {0xFF, 0xD8}, -1, std::nullopt},
        SearchCase{"end marker is not a start", {0xFF, 0xD9}, 1, std::nullopt},
        SearchCase{"a run of FF before the start", {0xFF, 0xD8, 0xFF, 0xFF, 0xFF, 0x00}, 5, 0},
        SearchCase{
            "a run of FF up to the window's end", {0x00, 0xFF, 0xD8, 0xFF, 0xFF, 0xFF}, 99, 1},
        SearchCase{"upto inside a run", {0xFF, 0xFF, 0xFF, 0xD8}, 2, std::nullopt}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(FrameScanner, WindowEdgeDecidesWhetherALargeFrameFits) {
  // The buffer is one byte longer than the window, so the D9 can be moved just outside it.
  ByteVector bytes(ScanWindowSize + 1, 0x00);
  bytes[0] = 0xFF;
  bytes[1] = 0xD8;

  // D9 at the window's last index: a frame of 149999 bytes.
  bytes[ScanWindowSize - 2] = 0xFF;
  bytes[ScanWindowSize - 1] = 0xD9;
  MemoryStream fits(bytes);
  const ScanWindow window = ReadScanWindow(fits, 0);
  const FrameCut cut = CutForward(window.bytes());
  // end is the D9's index in the window, and the frame holds every byte before it, so its size
  // equals end.
  EXPECT_EQ(cut.end, ScanWindowSize - 1);
  EXPECT_EQ(cut.frame.size(), static_cast<std::size_t>(ScanWindowSize - 1));

  // One byte later and the D9 lies outside the window: an empty frame.
  bytes[ScanWindowSize - 2] = 0x00;
  bytes[ScanWindowSize - 1] = 0xFF;
  bytes[ScanWindowSize] = 0xD9;
  MemoryStream too_long(bytes);
  const ScanWindow window2 = ReadScanWindow(too_long, 0);
  const FrameCut cut2 = CutForward(window2.bytes());
  // An end of 0 with an empty frame is how a cut reports that it found no end marker.
  EXPECT_EQ(cut2.end, 0);
  EXPECT_TRUE(cut2.frame.empty());
}

// A large window read in pieces gives the forward step the same cut, and
// leaves the stream where the whole read would, wherever the end marker
// stands: in the first piece, across two pieces, far in, nowhere, or past
// the end of the file.
TEST(FrameScanner, ALargeWindowReadInPiecesCutsAsTheWholeWindow) {
  // Windows are read in 256 KiB pieces up to 4 MiB. The cases place the marker inside one piece,
  // split across a piece boundary, at the window's last pair, or nowhere.
  constexpr std::int64_t kPiece = 256 << 10;
  constexpr std::int64_t kWindow = 4 << 20;
  struct Case {
    const char* what;
    std::int64_t ff_at;  // where FF D9 stands; -1: nowhere
    std::int64_t file_size;
  };
  for (const Case& c :
       {Case{"in the first piece", 1000, 6 << 20},
        Case{"across the first two pieces", kPiece - 1, 6 << 20},
        Case{"in the third piece", 3 * kPiece + 7, 6 << 20},
        Case{"in the last byte pair", kWindow - 2, 6 << 20}, Case{"nowhere", -1, 6 << 20},
        Case{"in a file shorter than the window", 2 * kPiece, 3 << 20},
        Case{"nowhere in a file shorter than the window", -1, 3 << 20}}) {
    SCOPED_TRACE(c.what);
    // The frame starts at offset 100, so reads do not begin at the start of the file. The filler
    // bytes of 0x11 hold no markers.
    ByteVector bytes(static_cast<std::size_t>(c.file_size + 100), 0x11);
    bytes[100] = 0xFF;
    bytes[101] = 0xD8;
    if (c.ff_at >= 0) {
      // ff_at counts from the window's start at offset 100.
      bytes[static_cast<std::size_t>(100 + c.ff_at)] = 0xFF;
      bytes[static_cast<std::size_t>(100 + c.ff_at + 1)] = 0xD9;
    }
    MemoryStream whole(bytes);
    MemoryStream pieces(bytes);
    const ScanWindow all = ReadScanWindow(whole, 100, kWindow);
    const ScanWindow read = ReadScanWindowToEndMarker(pieces, 100, kWindow);
    const FrameCut expected = CutForward(all.bytes());
    const FrameCut cut = CutForward(read.bytes());
    EXPECT_EQ(cut.start, expected.start);
    EXPECT_EQ(cut.end, expected.end);
    EXPECT_TRUE(std::equal(cut.frame.begin(), cut.frame.end(), expected.frame.begin(),
                           expected.frame.end()));
    EXPECT_EQ(pieces.Position(), whole.Position());
    if (cut.end == 0) {
      // Without a marker, the piecewise read must go on to the full window, or to the end of the
      // file, just as the whole read does.
      EXPECT_EQ(read.n(), all.n()) << "without a marker, the whole window";
    }
  }
}

TEST(FrameScanner, ForwardCutHandsOnTheBytesBeforeTheD9) {
  const ByteVector starts_with_end = {0xFF, 0xD9, 0xFF, 0xD8};
  // A window that opens with FF D9 is cut at once: end 1, and a frame of just that FF.
  const FrameCut one = CutForward(starts_with_end);
  EXPECT_EQ(one.end, 1);
  EXPECT_EQ(ByteVector(one.frame.begin(), one.frame.end()), ByteVector{0xFF});

  const ByteVector double_ff = {0xFF, 0xD8, 0x11, 0xFF, 0xFF, 0xD9};
  const FrameCut two = CutForward(double_ff);
  EXPECT_EQ(ByteVector(two.frame.begin(), two.frame.end()),
            (ByteVector{0xFF, 0xD8, 0x11, 0xFF, 0xFF}));

  const ByteVector junk_between = {'j', 'u', 'n', 'k', 0xFF, 0xD8, 0xFF, 0xD9};
  // Bytes before the start marker are kept: 'junk', FF D8 and FF make 7 bytes.
  const FrameCut three = CutForward(junk_between);
  EXPECT_EQ(three.frame.front(), 'j');
  EXPECT_EQ(three.frame.size(), 7u);
}

TEST(FrameScanner, ForwardCutStopsAtAnEmbeddedThumbnailsEnd) {
  const ByteVector thumb = testing::ColourFrame(16, 16);
  const ByteVector outer = testing::WithThumbnail(testing::ColourFrame(), thumb);
  const FrameCut cut = CutForward(outer);
  // SOI (2) + APP1 header (10) + the thumbnail through its FF.
  EXPECT_EQ(cut.frame.size(), 2 + 10 + thumb.size() - 1);
}

TEST(FrameScanner, JogBackCutTakesThePreviousFrame) {
  const ByteVector a = testing::ColourFrame(32, 32, 1);
  const ByteVector b = testing::ColourFrame(32, 32, 2);
  const ByteVector window = testing::Join({a, b});
  // With two frames in the window, the cut starts at the first frame's start marker and stops
  // before its D9, leaving out the frame that follows it.
  const FrameCut cut = CutJogBack(window);
  EXPECT_EQ(cut.start, 0);
  EXPECT_EQ(cut.end, static_cast<std::int64_t>(a.size() - 1));
  EXPECT_EQ(ByteVector(cut.frame.begin(), cut.frame.end()), ByteVector(a.begin(), a.end() - 1));

  // Bytes before the previous frame's start are not handed on.
  const ByteVector tail_of_earlier = {0x12, 0xFF, 0xD9};
  const ByteVector shifted = testing::Join({tail_of_earlier, a, b});
  const FrameCut cut2 = CutJogBack(shifted);
  // start is the index of the FF in that frame's FF D8 pair. The three earlier bytes, D9 included,
  // are dropped.
  EXPECT_EQ(cut2.start, 3);
  EXPECT_EQ(cut2.frame.size(), a.size() - 1);
}

TEST(FrameScanner, JogBackCutWithOneOrNoStartMarker) {
  const ByteVector a = testing::ColourFrame(32, 32, 1);
  // Only the shown frame in the window: it is handed on again.
  const FrameCut single = CutJogBack(a);
  EXPECT_EQ(single.start, 0);
  EXPECT_EQ(single.frame.size(), a.size() - 1);

  // No end marker at s + 4 or later: nothing.
  const ByteVector cut_short = {0xFF, 0xD8, 0xFF, 0xD9, 0x00};
  const FrameCut none = CutJogBack(cut_short);
  EXPECT_EQ(none.end, 0);
  EXPECT_TRUE(none.frame.empty());

  // No start marker at all: s is 0 and the frame runs from the first byte.
  const ByteVector no_start = {0x01, 0x02, 0x03, 0x04, 0x05, 0xFF, 0xD9};
  const FrameCut from_zero = CutJogBack(no_start);
  EXPECT_EQ(from_zero.start, 0);
  EXPECT_EQ(from_zero.frame.size(), 6u);

  EXPECT_TRUE(CutJogBack({}).frame.empty());
}

TEST(FrameScanner, EndCutRunsFromTheLastStartToTheEndOfTheWindow) {
  const ByteVector a = testing::ColourFrame(32, 32, 1);
  const ByteVector b = testing::ColourFrame(32, 32, 2);
  const ByteVector trailing = {'x', 'y'};
  const ByteVector window = testing::Join({a, b, trailing});
  // The cut starts at the last FF D8, at index a.size(), and takes everything after it: the D9 and
  // the trailing bytes are kept.
  const FrameCut cut = CutEnd(window);
  EXPECT_EQ(cut.start, static_cast<std::int64_t>(a.size()));
  EXPECT_EQ(cut.frame.size(), b.size() + 2);

  // A frame cut off after 40 bytes is handed on as those 40 bytes.
  const ByteVector incomplete = testing::Join({a, ByteVector(b.begin(), b.begin() + 40)});
  EXPECT_EQ(CutEnd(incomplete).frame.size(), 40u);

  const ByteVector no_start = {1, 2, 3};
  // Without a start marker, the whole window is the frame.
  EXPECT_EQ(CutEnd(no_start).frame.size(), 3u);
  EXPECT_TRUE(CutEnd({}).frame.empty());
}

TEST(FrameScanner, ReadScanWindowLeavesTheStreamPastTheBytesRead) {
  ByteVector movie(200000);
  // Byte i holds i * 7 mod 256, so the first byte read shows which offset the window came from.
  for (std::size_t i = 0; i < movie.size(); ++i) movie[i] = static_cast<std::uint8_t>(i * 7);
  MemoryStream stream(movie);

  const ScanWindow full = ReadScanWindow(stream, 10);
  EXPECT_EQ(full.n(), ScanWindowSize);
  EXPECT_EQ(full.bytes()[0], movie[10]);
  // A full read leaves the stream just past what it read: 10 + ScanWindowSize.
  EXPECT_EQ(stream.Position(), 10 + ScanWindowSize);

  const ScanWindow tail = ReadScanWindow(stream, 199990);
  // Only 10 bytes remain after 199990, so the window is short and the stream stops at the end of
  // the file.
  EXPECT_EQ(tail.n(), 10);
  EXPECT_EQ(stream.Position(), 200000);

  const ScanWindow past = ReadScanWindow(stream, 300000);
  EXPECT_EQ(past.n(), 0);
  // An offset past the end gives an empty window, yet the stream still reports the requested
  // position.
  EXPECT_EQ(stream.Position(), 300000);
  EXPECT_FALSE(FindEndMarker(past.bytes(), 0));
  EXPECT_FALSE(FindStartMarker(past.bytes(), 0));

  // The third argument caps the read below ScanWindowSize.
  const ScanWindow limited = ReadScanWindow(stream, 0, 100);
  EXPECT_EQ(limited.n(), 100);
  EXPECT_EQ(stream.Position(), 100);

  stream.FailReads();
  const ScanWindow failed = ReadScanWindow(stream, 0);
  EXPECT_EQ(failed.n(), 0);
  // A failed read gives an empty window, with the stream at the offset it was moved to.
  EXPECT_EQ(stream.Position(), 0);
}

TEST(FrameScanner, BackAndEndWindowsNeverStartBeforeTheMovie) {
  // A back window ends at the given position. It starts ScanWindowSize before it, or at 0 when the
  // position is nearer the start, and the limit shrinks to match: 1234 gives offset 0 and limit
  // 1234.
  EXPECT_EQ(JogBackWindowPlace(400000).offset, 400000 - ScanWindowSize);
  EXPECT_EQ(JogBackWindowPlace(400000).limit, ScanWindowSize);
  EXPECT_EQ(JogBackWindowPlace(ScanWindowSize).offset, 0);
  EXPECT_EQ(JogBackWindowPlace(1234).offset, 0);
  EXPECT_EQ(JogBackWindowPlace(1234).limit, 1234);
  EXPECT_EQ(JogBackWindowPlace(0).limit, 0);

  // Offsets past 4 GiB must come through intact, so positions are 64-bit.
  const std::int64_t beyond_4gb = (std::int64_t{5} << 30) + 17;
  EXPECT_EQ(EndWindowPlace(beyond_4gb).offset, beyond_4gb - ScanWindowSize);
  EXPECT_EQ(EndWindowPlace(1000).offset, 0);
}

TEST(FrameScanner, ForwardCutsWalkAMovieFrameByFrame) {
  std::vector<ByteVector> frames;
  for (int i = 0; i < 5; ++i) frames.push_back(testing::ColourFrame(40, 30, i));
  MemoryStream stream(testing::Join(frames));

  std::int64_t pos = 0;
  for (const auto& frame : frames) {
    const ScanWindow window = ReadScanWindow(stream, pos);
    const FrameCut cut = CutForward(window.bytes());
    ASSERT_EQ(ByteVector(cut.frame.begin(), cut.frame.end()),
              ByteVector(frame.begin(), frame.end() - 1));
    // end is the D9's index, so adding end + 1 moves pos to the next frame's first byte.
    pos += cut.end + 1;
  }
  EXPECT_EQ(pos, stream.Size());
}

}  // namespace
}  // namespace velmora
