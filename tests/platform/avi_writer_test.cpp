/*
 * Tests AviWriter by writing AVI files into a temporary directory and reading them back with the
 * ffprobe and decode helpers. Each file goes through Create, AddVideoStream, ChooseCodec,
 * SetFormat, then WriteFrame or WritePicture and Finish, with helpers that build bottom-up bitmap
 * headers and pixels and turn them into the top-down rows the decoder returns. The tests check
 * that the file is written beside its target as a hidden ".part" file and takes its place only on
 * Finish. They also cover uncompressed and coded frames, pictures handed over directly, repeats,
 * refused formats and rates, full disks, targets that may not be written, and quality settings.
 */
#include "platform/avi_writer.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "avi_stream.h"
#include "ffprobe.h"
#include "jpeg_fixtures.h"
#include "temp_dir.h"

namespace velmora {
namespace {

using testing::ByteVector;

// A bitmap info header, with a colour table of greys for 8 bits.
ByteVector BitmapFormat(int width, int height, int bits) {
  // Rows are padded to whole 32-bit words: a width of 37 gives a stride of 112 bytes at 24 bits
  // (111 in use) and 40 at 8 bits (37 in use).
  const std::uint32_t stride = (width * bits + 31) / 32 * 4;
  ByteVector out;
  const auto put = [&out](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  // The forty-byte bitmap info header in order: header size, width, height (positive, so rows run
  // bottom-up), one plane, bits per pixel, no compression, image size, two resolution fields,
  // colours used, important colours.
  put(40, 4);
  put(width, 4);
  put(height, 4);
  put(1, 2);
  put(bits, 2);
  put(0, 4);
  put(stride * height, 4);
  put(0, 4);
  put(0, 4);
  put(bits == 8 ? 256 : 0, 4);
  put(0, 4);
  if (bits == 8) {
    // Entry g is stored little-endian as blue g, green g, red g, zero: a grey.
    for (std::uint32_t g = 0; g < 256; ++g) put(g << 16 | g << 8 | g, 4);
  }
  return out;
}

// Frame k: bottom-up rows as a bitmap holds them, each pixel telling its
// place and k.
ByteVector BitmapPixels(int width, int height, int bits, int k) {
  const int stride = (width * bits + 31) / 32 * 4;
  // Padding bytes keep 0xEE, so padding that leaked into the written frames would show in the
  // comparison.
  ByteVector out(static_cast<std::size_t>(stride * height), 0xEE);  // padding shows
  for (int row = 0; row < height; ++row) {
    for (int x = 0; x < width * bits / 8; ++x) {
      // Each byte depends on its column, its row and k; frames differ by 50 per k.
      out[static_cast<std::size_t>(row * stride + x)] =
          static_cast<std::uint8_t>((x * 7 + row * 13 + k * 50) & 0xFF);
    }
  }
  return out;
}

// The same frame as ffmpeg hands it back: top-down, rows unpadded.
ByteVector TopDown(const ByteVector& bitmap, int width, int height, int bits) {
  const int stride = (width * bits + 31) / 32 * 4;
  const int row_bytes = width * bits / 8;
  ByteVector out;
  // The last bitmap row is the top row of the picture; padding is dropped.
  for (int row = height - 1; row >= 0; --row) {
    out.insert(out.end(), bitmap.begin() + row * stride, bitmap.begin() + row * stride + row_bytes);
  }
  return out;
}

// Starts a writer as the export does: the file, the stream, the codec.
int StartWriting(std::unique_ptr<AviWriter>& w, const std::string& path, int width, int height,
                 std::int32_t rate, std::uint32_t handler, std::uint32_t quality = 7500) {
  // If Create fails, the test is marked failed and w stays empty, which is reported as a file-open
  // error.
  EXPECT_EQ(AviWriter::Create(path, w), kAviOk);
  if (!w) return kAviErrorFileOpen;
  const int created = w->AddVideoStream(testing::VideoStream(width, height, rate));
  // The first code other than kAviOk is returned.
  if (created != kAviOk) return created;
  AviCompressOptions options;
  options.handler = handler;
  options.quality = quality;
  return w->ChooseCodec(options);
}

// The finish's result: whether the file took its place.
int StopWriting(std::unique_ptr<AviWriter>& w) {
  // The writer is destroyed right after Finish; its result is returned.
  const int finished = w->Finish();
  w.reset();
  return finished;
}

double Psnr(const ByteVector& a, const ByteVector& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += std::pow(double(a[i]) - double(b[i]), 2);
  const double mse = sum / static_cast<double>(a.size());
  // Identical inputs would divide by zero; they score 99.
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

class AviWriterTest : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return dir_.File(name); }
  testing::TempDir dir_;
};

TEST_F(AviWriterTest, UncompressedFramesGoInAsGiven) {
  for (const int bits : {24, 8}) {
    SCOPED_TRACE(bits);
    // 37 pixels need one padding byte per row at 24 bits and three at 8 bits.
    const int width = 37, height = 21;  // rows need padding
    const std::string path = Path(bits == 8 ? "raw8.avi" : "raw24.avi");
    std::unique_ptr<AviWriter> w;
    ASSERT_EQ(StartWriting(w, path, width, height, 25, kUncompressedFrames), kAviOk);
    ASSERT_EQ(w->SetFormat(BitmapFormat(width, height, bits)), kAviOk);
    ByteVector expected;
    for (int k = 0; k < 3; ++k) {
      const ByteVector frame = BitmapPixels(width, height, bits, k);
      ASSERT_EQ(w->WriteFrame(frame), kAviOk);
      const ByteVector top_down = TopDown(frame, width, height, bits);
      expected.insert(expected.end(), top_down.begin(), top_down.end());
    }
    // Before the finish the target path does not exist yet.
    EXPECT_FALSE(std::filesystem::exists(path)) << "written beside its place until released";
    StopWriting(w);

    const auto probed = testing::Probe(path);
    ASSERT_TRUE(probed);
    EXPECT_EQ(probed->at("codec_name"), "rawvideo");
    // Uncompressed frames are written with a tag of four zero bytes.
    EXPECT_EQ(probed->at("codec_tag_string"), "[0][0][0][0]");
    EXPECT_EQ(probed->at("width"), "37");
    EXPECT_EQ(probed->at("height"), "21");
    EXPECT_EQ(probed->at("r_frame_rate"), "25/1");
    EXPECT_EQ(testing::FramesRead(*probed), 3);
    EXPECT_EQ(probed->at("pix_fmt"), bits == 8 ? "pal8" : "bgr24");
    // An 8-bit frame comes back through its palette of greys.
    if (bits == 8) {
      ByteVector grey;
      // Grey entry g decodes to g in all three channels.
      for (std::uint8_t index : expected) grey.insert(grey.end(), {index, index, index});
      expected = grey;
    }
    const auto decoded = testing::DecodedFrames(path, "bgr24");
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(*decoded == expected) << "pixels differ";
    // The writer's destruction in StopWriting leaves no writer counted as open.
    EXPECT_EQ(AviWritersOpen(), 0);
  }
}

struct CodecCase {
  std::uint32_t code;
  const char* codec_name;
  const char* tag;
  double min_psnr;
};

TEST_F(AviWriterTest, EachCodecWritesAFileAnyReaderDecodes) {
  // The lowest peak signal-to-noise ratio, in dB, each codec must reach.
  const std::vector<CodecCase> cases = {
      {FourCC("msvc"), "msvideo1", "msvc", 20},
      {FourCC("cvid"), "cinepak", "cvid", 20},
      {FourCC("mp42"), "msmpeg4v2", "mp42", 25},
  };
  const int width = 64, height = 48;
  // A smooth picture, as codecs are made for.
  ByteVector frame(static_cast<std::size_t>(width * 3 * height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = frame.data() + (y * width + x) * 3;
      p[0] = static_cast<std::uint8_t>(x * 4);
      p[1] = static_cast<std::uint8_t>(y * 5);
      p[2] = static_cast<std::uint8_t>(128 + x - y);
    }
  }
  for (const CodecCase& c : cases) {
    SCOPED_TRACE(c.tag);
    const std::string path = Path("codec.avi");
    std::unique_ptr<AviWriter> w;
    ASSERT_EQ(StartWriting(w, path, width, height, 10, c.code), kAviOk);
    ASSERT_EQ(w->SetFormat(BitmapFormat(width, height, 24)), kAviOk);
    for (int k = 0; k < 4; ++k) ASSERT_EQ(w->WriteFrame(frame), kAviOk);
    StopWriting(w);
    const auto probed = testing::Probe(path);
    ASSERT_TRUE(probed);
    EXPECT_EQ(probed->at("codec_name"), c.codec_name);
    EXPECT_EQ(probed->at("codec_tag_string"), c.tag);
    EXPECT_EQ(testing::FramesRead(*probed), 4);
    const auto decoded = testing::DecodedFrames(path, "bgr24");
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->size(), frame.size() * 4);
    // The fourth and last frame of the decoded output.
    const ByteVector last(decoded->end() - static_cast<std::ptrdiff_t>(frame.size()),
                          decoded->end());
    EXPECT_GT(Psnr(last, TopDown(frame, width, height, 24)), c.min_psnr);
  }
}

// A smooth bitmap of 24 bits, as codecs are made for, a little different
// for each k.
ByteVector SmoothPixels(int width, int height, int k) {
  // Starts from a bitmap of the right size, whose padding bytes stay 0xEE.
  ByteVector out = BitmapPixels(width, height, 24, 0);
  // Equal to the stride formula above for 24 bits.
  const int stride = (width * 3 + 3) / 4 * 4;
  for (int row = 0; row < height; ++row) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = out.data() + row * stride + x * 3;
      p[0] = static_cast<std::uint8_t>(x * 4 + k * 9);
      p[1] = static_cast<std::uint8_t>(row * 5);
      p[2] = static_cast<std::uint8_t>(128 + x - row + k * 5);
    }
  }
  return out;
}

// The picture as the decoder leaves it, top-down 32-bit BGRX rows `stride`
// apart, from a bitmap of 24 bits; sized exactly, so that a read past its
// last row is out of bounds.
ByteVector BgrxOf(const ByteVector& bitmap, int width, int height, int stride) {
  const ByteVector top_down = TopDown(bitmap, width, height, 24);
  // The last row ends at its last pixel with no room after it, even when the stride leaves room
  // after other rows; unwritten bytes are 0x55.
  ByteVector out(static_cast<std::size_t>(stride * (height - 1) + width * 4), 0x55);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* from = top_down.data() + (y * width + x) * 3;
      std::copy(from, from + 3, out.begin() + y * stride + x * 4);
    }
  }
  return out;
}

// Bytes that end where an unreadable page begins, so that a read past them
// faults, as it would at the end of a caller's buffer at a page's edge.
class PageEndBytes {
 public:
  explicit PageEndBytes(const ByteVector& bytes) {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // Rounded up to whole pages plus one more page for the guard: with 4096-byte pages, 4104 bytes
    // map 8192 + 4096 = 12288.
    length_ = (bytes.size() + page - 1) / page * page + page;
    void* mapped =
        ::mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // On failure the test is marked failed but construction continues.
    EXPECT_NE(mapped, MAP_FAILED);
    base_ = static_cast<std::uint8_t*>(mapped);
    ::mprotect(base_ + length_ - page, page, PROT_NONE);
    // The bytes are placed so that their last one is the last readable byte before the guard page.
    data_ = base_ + length_ - page - bytes.size();
    std::copy(bytes.begin(), bytes.end(), data_);
    size_ = bytes.size();
  }
  ~PageEndBytes() { ::munmap(base_, length_); }
  PageEndBytes(const PageEndBytes&) = delete;
  PageEndBytes& operator=(const PageEndBytes&) = delete;
  std::span<const std::uint8_t> span() const { return {data_, size_}; }
  // For output buffers, so that a write past the end also faults.
  std::span<std::uint8_t> writable() { return {data_, size_}; }

 private:
  std::uint8_t* base_ = nullptr;
  std::uint8_t* data_ = nullptr;
  std::size_t length_ = 0;
  std::size_t size_ = 0;
};

TEST_F(AviWriterTest, APictureGoesToTheCodecInOneConversionAsItsBitmapWould) {
  struct Case {
    std::uint32_t code;
    int width, height, stride;
  };
  // Rows of 4 x 4 pixels are 16 bytes; the cinepak case leaves 12 bytes after each row but the
  // last.
  const std::vector<Case> cases = {
      {FourCC("msvc"), 4, 4, 16},  // rows shorter than the converter reads at once
      {FourCC("msvc"), 64, 48, 64 * 4},
      {FourCC("cvid"), 40, 24, 40 * 4 + 12},  // rows with room after them
      {FourCC("mp42"), 64, 48, 64 * 4},
      {FourCC("mp42"), 38, 2, 38 * 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FourCCText(c.code) + " " + std::to_string(c.width) + "x" +
                 std::to_string(c.height));
    // Indexed by `straight`: [0] from bitmaps, [1] from pictures.
    ByteVector decoded[2];
    for (const bool straight : {false, true}) {
      const std::string path = Path(straight ? "straight.avi" : "bitmap.avi");
      std::unique_ptr<AviWriter> w;
      ASSERT_EQ(StartWriting(w, path, c.width, c.height, 10, c.code), kAviOk);
      ASSERT_EQ(w->SetFormat(BitmapFormat(c.width, c.height, 24)), kAviOk);
      for (int k = 0; k < 3; ++k) {
        const ByteVector bitmap = SmoothPixels(c.width, c.height, k);
        if (straight) {
          // The picture ends at a guard page, so reading past its last row faults instead of
          // passing unnoticed.
          const PageEndBytes picture(BgrxOf(bitmap, c.width, c.height, c.stride));
          ASSERT_EQ(w->WritePicture({picture.span(), c.width, c.height, c.stride}), kAviOk);
        } else {
          ASSERT_EQ(w->WriteFrame(bitmap), kAviOk);
        }
      }
      if (straight) {
        // Given back into a bitmap that ends at an unwritable page.
        PageEndBytes back(ByteVector(BitmapPixels(c.width, c.height, 24, 0).size()));
        // The bitmap given back must be close to the last of the three pictures, k = 2.
        ASSERT_TRUE(w->LastFrameBitmap(back.writable()));
        EXPECT_GT(
            Psnr(TopDown(ByteVector(back.span().begin(), back.span().end()), c.width, c.height, 24),
                 TopDown(SmoothPixels(c.width, c.height, 2), c.width, c.height, 24)),
            c.code == FourCC("mp42") ? 25 : 20);
      }
      ASSERT_EQ(StopWriting(w), kAviOk);
      const auto frames = testing::DecodedFrames(path, "bgr24");
      ASSERT_TRUE(frames);
      decoded[straight] = *frames;
    }
    // Three frames of width x height x 3 bytes.
    ASSERT_EQ(decoded[1].size(), static_cast<std::size_t>(c.width * c.height * 3 * 3));
    // Within what each codec keeps of a picture: its bound in the test above.
    EXPECT_GT(Psnr(decoded[1], decoded[0]), c.code == FourCC("mp42") ? 25 : 20);
  }
}

TEST_F(AviWriterTest, TheLastPictureRepeatsAndComesBackAsItsBitmap) {
  const int width = 64, height = 48;
  std::unique_ptr<AviWriter> w;
  const std::string path = Path("repeat.avi");
  ASSERT_EQ(StartWriting(w, path, width, height, 10, FourCC("mp42")), kAviOk);
  ASSERT_EQ(w->SetFormat(BitmapFormat(width, height, 24)), kAviOk);
  // Before any frame, there is nothing to repeat and no bitmap to give back.
  EXPECT_EQ(w->RepeatFrame(), kAviErrorBadParameter) << "nothing to repeat yet";
  ByteVector back(BitmapPixels(width, height, 24, 0).size());
  EXPECT_FALSE(w->LastFrameBitmap(back));

  const ByteVector bitmap = SmoothPixels(width, height, 1);
  const ByteVector picture = BgrxOf(bitmap, width, height, width * 4);
  ASSERT_EQ(w->WritePicture({picture, width, height, width * 4}), kAviOk);
  ASSERT_EQ(w->RepeatFrame(), kAviOk);
  // Two pixels narrower than the format, so refused.
  EXPECT_EQ(w->WritePicture({picture, width - 2, height, width * 4}), kAviErrorBadFormat)
      << "a picture not of the format's size";
  ASSERT_TRUE(w->LastFrameBitmap(back));
  EXPECT_GT(Psnr(TopDown(back, width, height, 24), TopDown(bitmap, width, height, 24)), 25);
  // A buffer one byte short of the bitmap is refused.
  EXPECT_FALSE(w->LastFrameBitmap(std::span(back).first(back.size() - 1)));
  ASSERT_EQ(StopWriting(w), kAviOk);
  const auto frames = testing::DecodedFrames(path, "bgr24");
  ASSERT_TRUE(frames);
  // The picture and its repeat: two frames.
  ASSERT_EQ(frames->size(), bitmap.size() * 2);
  const auto half = static_cast<std::ptrdiff_t>(bitmap.size());
  EXPECT_GT(Psnr(ByteVector(frames->begin(), frames->begin() + half),
                 ByteVector(frames->begin() + half, frames->end())),
            35)
      << "the repeat is the same picture, coded again";

  // Uncompressed frames take the bitmap as it is, never a picture.
  ASSERT_EQ(StartWriting(w, Path("raw.avi"), width, height, 10, kUncompressedFrames), kAviOk);
  // StopWriting emptied w, so the same pointer takes a new writer.
  ASSERT_EQ(w->SetFormat(BitmapFormat(width, height, 24)), kAviOk);
  EXPECT_EQ(w->WritePicture({picture, width, height, width * 4}), kAviErrorBadFormat);
  EXPECT_EQ(w->RepeatFrame(), kAviErrorBadParameter);
  StopWriting(w);
}

TEST_F(AviWriterTest, AFormatTheCodecRefusesIsThrown) {
  const std::string path = Path("odd.avi");
  std::unique_ptr<AviWriter> w;
  ASSERT_EQ(StartWriting(w, path, 30, 30, 10, FourCC("msvc")), kAviOk);
  // The codec does not take 30 x 30.
  EXPECT_FALSE(AviCodecTakes(FourCC("msvc"), {30, 30}));
  EXPECT_THROW(w->SetFormat(BitmapFormat(30, 30, 24)), AviError);
  // After the refused format, frames are refused too.
  EXPECT_EQ(w->WriteFrame(BitmapPixels(30, 30, 24, 0)), kAviErrorBadParameter);
  StopWriting(w);
  const auto probed = testing::Probe(path);
  ASSERT_TRUE(probed) << "a file of no frames, still a file";
  EXPECT_EQ(testing::FramesRead(*probed), 0);
}

TEST_F(AviWriterTest, ARateOfZeroMakesNoStreamAndNoFile) {
  const std::string path = Path("zero.avi");
  testing::WriteFile(path, {'o', 'l', 'd'});
  std::unique_ptr<AviWriter> w;
  // AddVideoStream refuses a rate of 0, which StartWriting returns.
  EXPECT_EQ(StartWriting(w, path, 32, 32, 0, kUncompressedFrames), kAviErrorBadParameter);
  EXPECT_EQ(w->ChooseCodec({}), kAviErrorBadParameter);
  EXPECT_EQ(w->WriteFrame(BitmapPixels(32, 32, 24, 0)), kAviErrorBadParameter);
  // Finish succeeds and the earlier contents of the target stay.
  EXPECT_EQ(StopWriting(w), kAviOk) << "nothing was to be finished";
  EXPECT_EQ(testing::ReadFile(path), (ByteVector{'o', 'l', 'd'}));
}

TEST_F(AviWriterTest, AnAbandonedFileLeavesItsPlaceAsItWas) {
  const std::string path = Path("kept.avi");
  testing::WriteFile(path, {'k', 'e', 'p', 't'});
  {
    std::unique_ptr<AviWriter> w;
    ASSERT_EQ(AviWriter::Create(path, w), kAviOk);
    // A rate of 5 for a 16 x 16 video stream, never finished.
    AviStreamInfo info{kStreamTypeVideo, 0, 1, 5, 0, 0, 0, 16, 16};
    ASSERT_EQ(w->AddVideoStream(info), kAviOk);
    EXPECT_EQ(AviWritersOpen(), 1);
  }
  EXPECT_EQ(AviWritersOpen(), 0);
  EXPECT_EQ(testing::ReadFile(path), (ByteVector{'k', 'e', 'p', 't'}));
  // The folder holds only the target: no ".part" file is left.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1)
      << "nothing left beside it";
}

TEST_F(AviWriterTest, AFileThatCannotTakeItsPlaceIsAWriteErrorAndLeavesNothingBehind) {
  const std::string path = Path("taken.avi");
  std::unique_ptr<AviWriter> w;
  ASSERT_EQ(StartWriting(w, path, 16, 16, 5, kUncompressedFrames), kAviOk);
  ASSERT_EQ(w->SetFormat(BitmapFormat(16, 16, 24)), kAviOk);
  ASSERT_EQ(w->WriteFrame(BitmapPixels(16, 16, 24, 0)), kAviOk);
  // A directory takes the target's path after the writing started.
  std::filesystem::create_directories(path + "/inside");  // taken meanwhile
  EXPECT_EQ(StopWriting(w), kAviErrorWrite);
  EXPECT_TRUE(std::filesystem::is_directory(path + "/inside"));
  // The writer's ".part" file is gone as well.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1)
      << "nothing stray beside it";
  EXPECT_EQ(AviWritersOpen(), 0);
}

TEST_F(AviWriterTest, AFullDiskEndsWithAReadableFileOfTheFramesWritten) {
  const int width = 64, height = 48;
  const ByteVector frame = BitmapPixels(width, height, 24, 1);  // 9216 bytes
  const std::string path = Path("full.avi");
  std::unique_ptr<AviWriter> w;
  int written = 0;
  {
    testing::WriteFile(path, {'o', 'l', 'd'});
    // The writer sees 1048576 + 100000 bytes of room, enough for over a hundred 9216-byte frames;
    // the 1000 bound ends the loop if no write error ever comes.
    ScopedAviDiskSpace disk((std::int64_t{1} << 20) + 100000);
    ASSERT_EQ(StartWriting(w, path, width, height, 10, kUncompressedFrames), kAviOk);
    ASSERT_EQ(w->SetFormat(BitmapFormat(width, height, 24)), kAviOk);
    int result = kAviOk;
    while (result == kAviOk && written < 1000) {
      result = w->WriteFrame(frame);
      if (result == kAviOk) ++written;
    }
    EXPECT_EQ(result, kAviErrorWrite);
    // Once the disk is full, further frames also fail.
    EXPECT_EQ(w->WriteFrame(frame), kAviErrorWrite);
    StopWriting(w);
  }
  ASSERT_GT(written, 5);
  const auto probed = testing::Probe(path);
  ASSERT_TRUE(probed);
  const int frames = testing::FramesRead(*probed);
  // The frame that failed may or may not have been kept, so the file holds written or written + 1
  // frames.
  EXPECT_GE(frames, written);
  EXPECT_LE(frames, written + 1) << "the frame that filled the disk is whole or absent";
}

TEST_F(AviWriterTest, OnlyRegularFilesTheUserMayReplaceAreWriteTargets) {
  std::unique_ptr<AviWriter> w;
  // A device and a directory are not regular files.
  EXPECT_EQ(AviWriter::Create("/dev/full", w), kAviErrorFileOpen);
  EXPECT_EQ(AviWriter::Create(dir_.path().string(), w), kAviErrorFileOpen);
  // Read-only and unreadable files are refused and keep their contents.
  for (const mode_t mode : {0444, 0000}) {
    const std::string path = Path("read-only.avi");
    testing::WriteFile(path, {'o', 'l', 'd'});
    ::chmod(path.c_str(), mode);
    EXPECT_EQ(AviWriter::Create(path, w), kAviErrorFileOpen);
    ::chmod(path.c_str(), 0644);
    EXPECT_EQ(testing::ReadFile(path), (ByteVector{'o', 'l', 'd'}));
  }
  // No attempt produced a writer.
  EXPECT_FALSE(w);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);
}

// What stands beside the place while the file is written, and after.
std::vector<std::string> Beside(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // Sorted, so the order does not depend on the directory listing.
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(AviWriterTest, TheFileGrowsAsAPartAPersonRecognisesAndNeverTakesAnotherOne) {
  // 254 characters: "." + name + ".part" would be 260, longer than the usual 255-byte limit for a
  // file name, so for this case only the hidden prefix and the suffix are checked.
  const std::string long_name = std::string(250, 'n') + ".avi";
  struct Case {
    std::string name;
    bool part_taken;  // a ".part" of that name left by someone else
  };
  for (const Case& c :
       {Case{"movie.avi", false}, Case{"movie.avi", true}, Case{long_name, false}}) {
    SCOPED_TRACE(c.name.size());
    // Each case starts in an empty folder.
    std::filesystem::remove_all(dir_.path());
    std::filesystem::create_directories(dir_.path());
    const std::string path = Path(c.name.c_str());
    const std::string part = "." + c.name + ".part";
    // Someone else's ".part" file of the name the writer would use.
    if (c.part_taken) testing::WriteFile(Path(part.c_str()), {'n', 'o', 't', ' ', 'm', 'e'});
    std::unique_ptr<AviWriter> w;
    ASSERT_EQ(StartWriting(w, path, 16, 16, 5, kUncompressedFrames), kAviOk);
    ASSERT_EQ(w->SetFormat(BitmapFormat(16, 16, 24)), kAviOk);
    ASSERT_EQ(w->WriteFrame(BitmapPixels(16, 16, 24, 0)), kAviOk);
    const std::vector<std::string> during = Beside(dir_.path());
    // Besides any foreign part file, there is only the writer's own.
    ASSERT_EQ(during.size(), c.part_taken ? 2u : 1u);
    if (c.name.size() < 200 && !c.part_taken) {
      EXPECT_EQ(during[0], part);
    }
    for (const std::string& name : during) {
      EXPECT_EQ(name.front(), '.') << "hidden";
      EXPECT_TRUE(name.ends_with(".part")) << name;
    }
    EXPECT_EQ(StopWriting(w), kAviOk);
    EXPECT_EQ(testing::FramesRead(*testing::Probe(path)), 1);
    EXPECT_EQ(Beside(dir_.path()).size(), c.part_taken ? 2u : 1u);
    if (c.part_taken) {
      // The foreign part file is untouched after the finish.
      EXPECT_EQ(testing::ReadFile(Path(part.c_str())), (ByteVector{'n', 'o', 't', ' ', 'm', 'e'}));
    }
  }
}

TEST_F(AviWriterTest, ARateTheHeaderCannotHoldIsRefusedAndOthersAreWrittenAsGiven) {
  struct Case {
    std::int32_t rate;
    bool held;
  };
  // kAviLargestRate is the highest rate accepted, one more is refused, and 65536 is refused too.
  for (const Case& c : {Case{1, true}, Case{30, true}, Case{kAviLargestRate, true},
                        Case{kAviLargestRate + 1, false}, Case{65536, false}}) {
    SCOPED_TRACE(c.rate);
    const std::string path = Path("rate.avi");
    // Removed so that a file from an earlier case is not probed.
    std::filesystem::remove(path);
    std::unique_ptr<AviWriter> w;
    const int started = StartWriting(w, path, 16, 16, c.rate, kUncompressedFrames);
    if (c.held) {
      ASSERT_EQ(started, kAviOk);
      ASSERT_EQ(w->SetFormat(BitmapFormat(16, 16, 24)), kAviOk);
      ASSERT_EQ(w->WriteFrame(BitmapPixels(16, 16, 24, 0)), kAviOk);
    } else {
      EXPECT_EQ(started, kAviErrorBadParameter);
    }
    StopWriting(w);
    const auto probed = testing::Probe(path);
    // A refused rate leaves no file.
    ASSERT_EQ(probed.has_value(), c.held);
    if (c.held) {
      EXPECT_EQ(probed->at("r_frame_rate"), std::to_string(c.rate) + "/1");
    }
  }
}

TEST_F(AviWriterTest, MsMpeg4TakesTheQualityChosenForEveryFrame) {
  const int width = 320, height = 240;
  std::vector<ByteVector> frames;
  for (int k = 0; k < 6; ++k) frames.push_back(BitmapPixels(width, height, 24, k));
  std::vector<ByteVector> files;
  // A low and a high quality for the same six frames.
  for (const std::uint32_t quality : {1000u, 9000u}) {
    const std::string path = Path(quality == 1000 ? "low.avi" : "high.avi");
    std::unique_ptr<AviWriter> w;
    ASSERT_EQ(StartWriting(w, path, width, height, 10, FourCC("mp42"), quality), kAviOk);
    ASSERT_EQ(w->SetFormat(BitmapFormat(width, height, 24)), kAviOk);
    for (int k = 0; k < 6; ++k) {
      ASSERT_EQ(w->WriteFrame(frames[static_cast<std::size_t>(k)]), kAviOk);
    }
    StopWriting(w);
    files.push_back(testing::ReadFile(path));
  }
  ASSERT_TRUE(files[0] != files[1]) << "two qualities, two files";
  // The low-quality file is less than half the size of the high-quality one.
  EXPECT_LT(files[0].size() * 2, files[1].size()) << "a lower quality makes smaller frames";
}

TEST_F(AviWriterTest, ANearlyFullDiskStillTakesSmallFrames) {
  const int width = 64, height = 48;
  const std::string path = Path("small.avi");
  int written = 0;
  {
    // 100 KiB of room for the whole file.
    ScopedAviDiskSpace disk(100 * 1024);
    std::unique_ptr<AviWriter> w;
    ASSERT_EQ(StartWriting(w, path, width, height, 10, FourCC("msvc")), kAviOk);
    ASSERT_EQ(w->SetFormat(BitmapFormat(width, height, 24)), kAviOk);
    // Writing stops at the first failure or after five frames.
    while (written < 5 && w->WriteFrame(BitmapPixels(width, height, 24, written)) == kAviOk) {
      ++written;
    }
    EXPECT_EQ(StopWriting(w), kAviOk);
  }
  // All five msvc frames of 64 x 48 were written within that room and are read back.
  EXPECT_EQ(written, 5);
  EXPECT_EQ(testing::FramesRead(*testing::Probe(path)), 5);
}

}  // namespace
}  // namespace velmora
