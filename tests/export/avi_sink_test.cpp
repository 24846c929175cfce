// The AVI sink as an export drives it: what it asks, what it says it did,
// and what stands at the target afterwards.
#include "export/avi_sink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "avi_stream.h"
#include "ffprobe.h"
#include "jpeg_fixtures.h"
#include "movie/bitmap_file.h"
#include "movie/jpeg_picture.h"
#include "temp_dir.h"

namespace velmora {
namespace {

using testing::ByteVector;

// Answers the codec's questions from a script and counts them.
class ScriptedChooser : public CodecChooser {
 public:
  // Records each request and the size it was for, and answers with the scripted codec at quality
  // 7500. In the cases below, a handler of 0 with the dialog asked behaves as a cancelled dialog.
  AviCompressOptions Choose(AviFrameSize size) override {
    ++choices;
    asked_size = size;
    AviCompressOptions options;
    options.handler = codec;
    options.quality = 7500;
    return options;
  }
  // Counts each warning. fall_back true means carry on uncompressed; false abandons the export, as
  // the "warning cancelled" case expects.
  bool FallBackToUncompressed() override {
    ++warnings;
    return fall_back;
  }

  std::uint32_t codec = 0;
  bool fall_back = true;
  int choices = 0;
  int warnings = 0;
  // The size passed to the most recent Choose call.
  AviFrameSize asked_size;
};

// Loads one colour JPEG. pixels() points into picture, so a Frame must outlive any write that uses
// it.
struct Frame {
  explicit Frame(int index, int width = 64, int height = 48)
      : picture(JpegPicture::Load(testing::ColourFrame(width, height, index))) {}
  // Returns the picture's decoded bitmap pointer.
  const DecodedBitmap* pixels() { return picture.Bitmap(); }
  JpegPicture picture;
};

struct SinkCase {
  const char* what;
  bool ask;
  std::uint32_t codec;  // what the person chooses
  bool fall_back;       // the answer to the unknown codec's warning
  std::int32_t fps;
  int size;         // the pictures are size x size
  SinkStart start;  // what the sink says of the start
  const char* description;
  int warnings;
  SinkWrite write;  // what the first write gives
  SinkFinish finish;
  const char* tag;  // the file's codec tag, when one is placed; a file of no frames is raw
};

TEST(AviSink, StartsWritesAndFinishesAsTheCodecAndTheRateAllow) {
  // Examples: "MSVC" differs only in case from a table code, so it draws one warning and falls
  // back to uncompressed (tag [0][0][0][0]). A 30x30 picture makes msvc answer kUnsuitable, yet an
  // uncompressed file of no frames is still placed. A rate of 0 asks nothing and places nothing.
  const std::vector<SinkCase> cases = {
      {"no dialog: uncompressed", false, 0, true, 5, 32, SinkStart::kWriting,
       "Full Frames (Uncompressed)", 0, SinkWrite::kWritten, SinkFinish::kPlaced, "[0][0][0][0]"},
      {"a codec of the table", true, FourCC("msvc"), true, 5, 32, SinkStart::kWriting,
       "Microsoft Video 1", 0, SinkWrite::kWritten, SinkFinish::kPlaced, "msvc"},
      {"the dialog cancelled", true, 0, true, 5, 32, SinkStart::kAbandoned, "", 0,
       SinkWrite::kRefused, SinkFinish::kNothingToPlace, nullptr},
      {"a code differing in case, kept uncompressed", true, FourCC("MSVC"), true, 5, 32,
       SinkStart::kWriting, "Full Frames (Uncompressed)", 1, SinkWrite::kWritten,
       SinkFinish::kPlaced, "[0][0][0][0]"},
      {"an unknown codec, the warning cancelled", true, FourCC("XVID"), false, 5, 32,
       SinkStart::kAbandoned, "", 1, SinkWrite::kRefused, SinkFinish::kNothingToPlace, nullptr},
      {"a codec that refuses the size", true, FourCC("msvc"), true, 5, 30, SinkStart::kUnsuitable,
       "Microsoft Video 1", 0, SinkWrite::kRefused, SinkFinish::kPlaced, "[0][0][0][0]"},
      {"a rate of 0: no stream", true, FourCC("msvc"), true, 0, 32, SinkStart::kWriting, "", 0,
       SinkWrite::kRefused, SinkFinish::kNothingToPlace, nullptr},
  };
  for (const SinkCase& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    const std::string path = dir.File("out.avi");
    ScriptedChooser chooser;
    chooser.codec = c.codec;
    chooser.fall_back = c.fall_back;
    Frame first(0, c.size, c.size);
    Frame second(1, c.size, c.size);
    {
      // The sink lives in an inner scope, so its destructor has run before the open-writer count
      // and the file are checked.
      AviSink sink(path, {c.ask, c.fps}, chooser);
      // The first picture fixes the stream's size, and that size is passed to the chooser.
      ASSERT_EQ(sink.Start({{}, first.pixels()}), c.start);
      EXPECT_EQ(sink.Description(), c.description);
      // The codec question comes only when asking is on and the rate is positive; at fps 0 there
      // is no stream to ask about.
      EXPECT_EQ(chooser.choices, c.ask && c.fps > 0 ? 1 : 0);
      if (chooser.choices > 0) {
        EXPECT_EQ(chooser.asked_size.width, c.size);
      }
      EXPECT_EQ(chooser.warnings, c.warnings);
      // After kUnsuitable, no write is attempted.
      if (c.start != SinkStart::kUnsuitable) {
        EXPECT_EQ(sink.Write({{}, second.pixels()}), c.write);
        if (c.write == SinkWrite::kWritten) {
          // A write with no picture repeats the frame before, which brings the file to two frames.
          EXPECT_EQ(sink.Write({}), SinkWrite::kWritten) << "the frame before, again";
        }
      }
      EXPECT_EQ(sink.Finish(), c.finish);
      // A second Finish has nothing left to place.
      EXPECT_EQ(sink.Finish(), SinkFinish::kNothingToPlace) << "once";
    }
    // No AviWriter may stay open once the sink is destroyed, in any case.
    EXPECT_EQ(AviWritersOpen(), 0);
    const auto probed = testing::Probe(path);
    // A file exists exactly when a codec tag is expected.
    ASSERT_EQ(probed.has_value(), c.tag != nullptr);
    if (probed) {
      EXPECT_EQ(probed->at("codec_tag_string"), c.tag);
      EXPECT_EQ(testing::FramesRead(*probed), c.write == SinkWrite::kWritten ? 2 : 0);
    }
    // The directory holds only the target, or nothing, so no temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), probed ? 1 : 0)
        << "nothing stray";
  }
}

// PSNR over raw bytes. Sizes that differ, or empty input, give 0 so the bound fails. Identical
// data gives 99. Example: an MSE of 1 gives 10·log10(65025), about 48.1 dB.
double Psnr(const ByteVector& a, const ByteVector& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += std::pow(double(a[i]) - double(b[i]), 2);
  const double mse = sum / static_cast<double>(a.size());
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The frames as the bitmap path wrote them: each frame's bitmap file from
// the first's pixel offset over the frame before, through the codec.
class BitmapPath {
 public:
  // Builds the reference file the way the bitmap path wrote it. The first frame's bitmap file
  // supplies the pixel offset and the stream format, which is everything between the file header
  // and the pixels. The writer gets the same codec and quality 7500 that ScriptedChooser answers
  // with.
  BitmapPath(const std::string& path, const DecodedBitmap& first, std::uint32_t codec) {
    const std::vector<std::uint8_t> file = SaveBitmapFile(first);
    // The pixel-data offset is read little-endian from bytes 10 to 12 of the bitmap file header.
    offset_ = file[10] | file[11] << 8 | file[12] << 16;
    // pixels_ starts as the first frame's pixels, and each later frame is copied over it in place.
    pixels_.assign(file.begin() + static_cast<std::ptrdiff_t>(offset_), file.end());
    EXPECT_EQ(AviWriter::Create(path, writer_), kAviOk);
    AviCompressOptions options;
    options.handler = codec;
    options.quality = 7500;
    EXPECT_EQ(writer_->AddVideoStream(testing::VideoStream(first.width, first.height, 5)), kAviOk);
    EXPECT_EQ(writer_->ChooseCodec(options), kAviOk);
    EXPECT_EQ(writer_->SetFormat(
                  std::span(file).subspan(kBitmapFileHeaderSize, offset_ - kBitmapFileHeaderSize)),
              kAviOk);
  }
  // A null frame leaves pixels_ unchanged, so the frame before is written again.
  void Write(const DecodedBitmap* frame) {
    if (frame != nullptr) CopyBitmapFile(*frame, offset_, pixels_);
    EXPECT_EQ(writer_->WriteFrame(pixels_), kAviOk);
  }
  void Finish() { EXPECT_EQ(writer_->Finish(), kAviOk); }

 private:
  std::unique_ptr<AviWriter> writer_;
  std::vector<std::uint8_t> pixels_;
  std::size_t offset_ = 0;
};

// Colour frames of the first's size go to a codec in one conversion; a
// damaged frame, one of another size and the uncompressed stream give what
// the bitmap path gave: byte for byte uncompressed, within each codec's
// bound otherwise.
TEST(AviSink, EachFrameIsWhatItsBitmapWouldHaveWritten) {
  // Each codec with its PSNR bound. Uncompressed frames are instead compared byte for byte.
  const std::vector<std::pair<std::uint32_t, double>> codecs = {
      {kUncompressedFrames, 99}, {FourCC("msvc"), 20}, {FourCC("cvid"), 20}, {FourCC("mp42"), 25}};
  for (const auto& [codec, bound] : codecs) {
    SCOPED_TRACE(FourCCText(codec));
    testing::TempDir dir;
    const std::string path = dir.File("out.avi");
    const std::string reference = dir.File("reference.avi");
    ScriptedChooser chooser;
    chooser.codec = codec;
    // smaller (32x24) and larger (80x60) differ from the first's 64x48, which exercises the
    // other-size path.
    Frame first(0), second(1), third(2), smaller(3, 32, 24), larger(4, 80, 60), last(5);
    // The null entries ask for the frame before to be repeated.
    const std::vector<const DecodedBitmap*> writes = {
        first.pixels(), second.pixels(), nullptr,         smaller.pixels(),
        nullptr,        third.pixels(),  larger.pixels(), last.pixels()};
    {
      AviSink sink(path, {true, 5}, chooser);
      // The reference is written in step with the sink, write for write.
      BitmapPath bitmap_path(reference, *first.pixels(), codec);
      ASSERT_EQ(sink.Start({{}, first.pixels()}), SinkStart::kWriting);
      for (const DecodedBitmap* frame : writes) {
        ASSERT_EQ(sink.Write({{}, frame}), SinkWrite::kWritten);
        bitmap_path.Write(frame);
      }
      ASSERT_EQ(sink.Finish(), SinkFinish::kPlaced);
      bitmap_path.Finish();
    }
    const auto decoded = testing::DecodedFrames(path, "bgr24");
    const auto expected = testing::DecodedFrames(reference, "bgr24");
    ASSERT_TRUE(decoded && expected);
    ASSERT_EQ(decoded->size(), expected->size());
    // Every decoded frame has the first's size; for 64x48 in bgr24 that is 9216 bytes each.
    const std::size_t frame_bytes = expected->size() / writes.size();
    for (std::size_t k = 0; k < writes.size(); ++k) {
      const auto at = static_cast<std::ptrdiff_t>(k * frame_bytes);
      const auto size = static_cast<std::ptrdiff_t>(frame_bytes);
      const ByteVector got(decoded->begin() + at, decoded->begin() + at + size);
      const ByteVector want(expected->begin() + at, expected->begin() + at + size);
      // Only uncompressed frames must match exactly; each codec must stay within its PSNR bound.
      if (codec == kUncompressedFrames) {
        EXPECT_TRUE(got == want) << "frame " << k;
      } else {
        EXPECT_GT(Psnr(got, want), bound) << "frame " << k;
      }
    }
  }
}

// Start with no picture still reports kWriting, but no stream is created, no codec is asked for,
// writes are refused and no file appears.
TEST(AviSink, WithoutAPictureItStartsWithNowhereToWrite) {
  testing::TempDir dir;
  ScriptedChooser chooser;
  AviSink sink(dir.File("none.avi"), {true, 5}, chooser);
  EXPECT_EQ(sink.Start({}), SinkStart::kWriting);
  EXPECT_EQ(chooser.choices, 0) << "no stream, no question";
  EXPECT_EQ(sink.Write({}), SinkWrite::kRefused);
  EXPECT_EQ(sink.Finish(), SinkFinish::kNothingToPlace);
  EXPECT_FALSE(std::filesystem::exists(dir.File("none.avi")));
}

// The lookup matches exact FourCC codes: mp42 and mpg4 share one name, while upper-case CVID and 0
// are not found.
TEST(AviSink, EveryTableCodeNamesItselfByteForByte) {
  EXPECT_EQ(AviSink::CodecName(FourCC("mp42")), "Microsoft MPEG-4");
  EXPECT_EQ(AviSink::CodecName(FourCC("mpg4")), "Microsoft MPEG-4");
  EXPECT_EQ(AviSink::CodecName(FourCC("cvid")), "Cinepak Codec by Radius");
  EXPECT_EQ(AviSink::CodecName(FourCC("iv41")), "Intel Indeo Video 4.5");
  EXPECT_FALSE(AviSink::CodecName(FourCC("CVID")));
  EXPECT_FALSE(AviSink::CodecName(0));
}

}  // namespace
}  // namespace velmora
