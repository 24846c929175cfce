#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

namespace velmora {
namespace media {
class AviFile;
}
class AviOutput;

// AVI files with one video stream. A writer makes its file beside its
// place, as a hidden ".part", and moves it there when it is finished with
// its headers and index, once a codec was chosen for it; a file abandoned
// before, or one that cannot be finished, leaves the place as it was. When
// the disk fills, the frame being written is still completed from space
// held back for it, the write reports kAviErrorWrite, and the frames written
// so far make a file every AVI reader accepts.
//
// Results are numbers: kAviOk, or one of the errors below. A format the
// chosen codec refuses is the one failure thrown, as AviError. Nothing here
// ends the program.

inline constexpr int kAviOk = 0;
inline constexpr int kAviErrorFileOpen = 1;      // the file cannot be made
inline constexpr int kAviErrorBadParameter = 2;  // no stream, a rate it cannot hold, a bad mode
inline constexpr int kAviErrorBadFormat = 3;     // a format this layer cannot take
inline constexpr int kAviErrorNoCompressor = 4;  // no codec for the handler asked for
inline constexpr int kAviErrorWrite = 5;         // the disk took no more

class AviError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A four-character code as the file holds it: the first character in the
// lowest byte.
constexpr std::uint32_t FourCC(const char (&code)[5]) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(code[0])) |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(code[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(code[2])) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(code[3])) << 24;
}
std::string FourCCText(std::uint32_t code);

inline constexpr std::uint32_t kStreamTypeVideo = FourCC("vids");
inline constexpr std::uint32_t kUncompressedFrames = FourCC("DIB ");

// The highest rate the file is written with as given: the muxer writes any
// higher video rate as 600, and readers would be told another.
inline constexpr std::int32_t kAviLargestRate = 1000;

// The header of a stream, as the export fills it.
struct AviStreamInfo {
  std::uint32_t type = 0;     // kStreamTypeVideo
  std::uint32_t handler = 0;  // 0
  std::uint32_t scale = 0;    // the rate is rate / scale samples per second
  std::int32_t rate = 0;
  std::uint32_t suggested_buffer_size = 0;
  int frame_left = 0;
  int frame_top = 0;
  int frame_right = 0;   // the picture's width
  int frame_bottom = 0;  // and height
};

// The codec chosen for a stream, as the compression options give it.
struct AviCompressOptions {
  std::uint32_t type = 0;
  std::uint32_t handler = 0;  // a four-character code; 0: none chosen
  std::uint32_t key_frame_every = 0;
  std::uint32_t quality = 0;  // 0 to 10000
  std::uint32_t bytes_per_second = 0;
  std::uint32_t flags = 0;  // the kCompress... flags: which of the above are set
};
inline constexpr std::uint32_t kCompressDataRate = 0x2;
inline constexpr std::uint32_t kCompressKeyFrames = 0x4;
inline constexpr std::uint32_t kCompressValid = 0x8;

// The picture size the compression options are chosen for.
struct AviFrameSize {
  int width = 0;
  int height = 0;
};

// A decoded colour picture as the screen takes it: rows top-down, 32-bit
// BGRX, `stride` bytes apart.
struct AviPicture {
  std::span<const std::uint8_t> pixels;
  int width = 0;
  int height = 0;
  std::int64_t stride = 0;
};

class AviWriter {
 public:
  // Starts a file for `path`: kAviErrorFileOpen when the place is no regular
  // file, a file the user may not replace, or nothing can be made beside it.
  static int Create(const std::string& path, std::unique_ptr<AviWriter>& writer);
  // What was not finished is abandoned.
  ~AviWriter();
  AviWriter(const AviWriter&) = delete;
  AviWriter& operator=(const AviWriter&) = delete;

  // The one video stream: kAviErrorBadParameter for a second one, a rate
  // of 0 or less or above kAviLargestRate, or an empty picture.
  int AddVideoStream(const AviStreamInfo& info);
  AviFrameSize FrameSize() const;
  // The codec the frames go through; from here on the file is finished
  // into its place, with no frames if need be. kAviErrorNoCompressor for a
  // code no codec of ours answers to.
  int ChooseCodec(const AviCompressOptions& options);
  // The frames' format: a bitmap info header (40 bytes) and the colour
  // table of an 8-bit picture; fixed once. Throws AviError when the codec
  // cannot take it.
  int SetFormat(std::span<const std::uint8_t> format);
  // One frame: the pixels as the format says, rows bottom-up and padded to
  // four bytes. The file holds the frames written, in order, at the rate.
  int WriteFrame(std::span<const std::uint8_t> pixels);
  // The frame WriteFrame would write from the picture's 24-bit bitmap, for
  // a codec's stream, converted once: straight from the picture's rows to
  // the codec's pixels. kAviErrorBadFormat, and nothing written, for a
  // stream of uncompressed frames (which take the bitmap as it is), a
  // format not of 24 bits, or a picture not of the format's size.
  int WritePicture(const AviPicture& picture);
  // The frame written last, written again: kAviErrorBadParameter when none
  // was written through the codec.
  int RepeatFrame();
  // The frame written last through the codec as the format's bitmap (rows
  // bottom-up), as the codec's pixels give it back; false when there is
  // none or `into` is not the bitmap's size.
  bool LastFrameBitmap(std::span<std::uint8_t> into) const;
  // Finishes the file and moves it into its place, once a codec was
  // chosen: kAviErrorWrite when it could not be, and then the place is left
  // as it was. Abandons a file no codec was chosen for.
  [[nodiscard]] int Finish();
  // Whether a file of this writer's now stands at its place.
  bool Placed() const;
  // Why the disk took no more, or the file could not take its place: the
  // system's error number of the first such failure; 0 for none.
  int SystemError() const;
  // After a write that reported kAviErrorWrite: the disk filled, and the
  // frame still went in whole from the space held back for it.
  bool FilledWithFrameKept() const;

 private:
  AviWriter(std::unique_ptr<media::AviFile> file, const AviOutput& output);
  std::unique_ptr<media::AviFile> file_;
  const AviOutput& output_;  // the file's own, living as long as it
};

// Writers made and not yet gone: none once every export has ended.
int AviWritersOpen();

// The codecs this layer has, by the code each answers to, and whether one
// takes pictures of a size (Microsoft Video 1 and Cinepak want multiples of
// four, MS-MPEG-4 v2 even sizes; each has a largest picture).
struct AviCodec {
  std::uint32_t handler;
  const char* name;
};
std::span<const AviCodec> AviCodecs();
bool AviCodecTakes(std::uint32_t handler, AviFrameSize size);
// What a codec's sizes must be a multiple of, and its largest picture in
// pixels; 1 and 0 for a code it does not know.
int AviCodecSizeMultiple(std::uint32_t handler);
std::int64_t AviCodecLargestPicture(std::uint32_t handler);

// Tests see the disk as holding only `free_bytes` more for AVI files, so
// that a full disk can be met without filling one.
class ScopedAviDiskSpace {
 public:
  explicit ScopedAviDiskSpace(std::int64_t free_bytes);
  ~ScopedAviDiskSpace();
  ScopedAviDiskSpace(const ScopedAviDiskSpace&) = delete;
  ScopedAviDiskSpace& operator=(const ScopedAviDiskSpace&) = delete;
};

}  // namespace velmora
