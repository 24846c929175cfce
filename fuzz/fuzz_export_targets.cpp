/*
 * Holds two fuzz targets. The player target builds a movie from the input, serves it from a memory
 * file, and drives the player through steps, a creep skip, a seek, End, Home and fake-clock ticks,
 * checking positions stay in range. The AVI target reads a picture size, depth, codec, rate, disk
 * limit and frame plan off the input through Reader. It then writes an AVI into a fresh temporary
 * folder and checks that no writer is left open and that only a proper AVI file remains.
 */
#include "fuzz_export_targets.h"

#include <sys/mman.h>
#include <unistd.h>

#include <QString>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "avi_stream.h"
#include "fake_clock.h"
#include "movie/player/player.h"
#include "platform/avi_writer.h"

namespace velmora::fuzz {
namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

// Takes numbers off the front of the input, zeros once it runs out.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  // Bytes are read big-endian, and missing bytes count as zero. Example: with 0x12 0x34 left,
  // Next(3) gives 0x123400. The position still advances past the end, so Left stays zero and Rest
  // stays at the end.
  std::uint32_t Next(int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
      value = value << 8 | (at_ < size_ ? data_[at_] : 0u);
      ++at_;
    }
    return value;
  }
  std::size_t Left() const { return at_ < size_ ? size_ - at_ : 0; }
  const std::uint8_t* Rest() const { return data_ + std::min(at_, size_); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// A file in memory, named as any path is, so that no input touches a disk.
class MemoryFile {
 public:
  // Short writes are repeated until every byte is in; an error or a zero-length write aborts.
  MemoryFile(const std::uint8_t* data, std::size_t size) : fd_(::memfd_create("movie", 0)) {
    Require(fd_ >= 0);
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = ::write(fd_, data + done, size - done);
      Require(n > 0);
      done += static_cast<std::size_t>(n);
    }
  }
  ~MemoryFile() { ::close(fd_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  // The descriptor's /proc/self/fd entry reaches the memory file through an ordinary path.
  QString Path() const { return QString("/proc/self/fd/%1").arg(fd_); }

 private:
  int fd_;
};

// Must hold after any player action.
void RequireWithin(const velmora::Player& player) {
  Require(player.CurrentPos() >= 0);
  Require(player.BarPosition() >= 0 && player.BarPosition() <= 100);
}

}  // namespace

// A movie made from the input: one that begins with 'S' asks for a stretch
// of one byte value, 2 KiB a unit, within the rest, so that small inputs
// reach windows without an end marker. Any other is the movie as it is.
std::vector<std::uint8_t> MovieOf(const std::uint8_t* data, std::size_t size) {
  // Example: header bytes 'S', 3, 128, 7 before 100 more bytes insert 6144 bytes of value 7 at
  // offset 50. Inputs under 4 bytes are used as they are.
  if (size < 4 || data[0] != 'S') return {data, data + size};
  std::vector<std::uint8_t> movie(data + 4, data + size);
  const std::size_t at = movie.size() * data[2] / 256;
  movie.insert(movie.begin() + static_cast<std::ptrdiff_t>(at),
               static_cast<std::size_t>(data[1] & 0x7F) * 2048, data[3]);
  return movie;
}

void Player(const std::uint8_t* data, std::size_t size) {
  testing::FakeClock clock;
  const std::vector<std::uint8_t> movie = MovieOf(data, size);
  const MemoryFile file(movie.data(), movie.size());
  // From here, size is the movie's, not the raw input's.
  size = movie.size();
  velmora::Player player(velmora::Player::kShortestDelay);
  const auto size64 = static_cast<std::int64_t>(size);
  // A failed open may throw; the target ends if no movie is held.
  try {
    player.Open(file.Path());
  } catch (const std::exception&) {
  }
  if (!player.HasMovie()) return;
  for (int step = 0; step < 6; ++step) {
    const std::int64_t before = player.CurrentPos();
    Stepped stepped = Stepped::kNothingNew;
    try {
      stepped = player.StepForward();
    } catch (const std::exception&) {
    }
    // A forward step never moves back, and reporting nothing new means it did not move.
    Require(player.CurrentPos() >= before);
    if (stepped == Stepped::kNothingNew) Require(player.CurrentPos() == before);
    // Skipping a creep never moves back, nor past the larger of where it crept and the movie's
    // end.
    if (stepped == Stepped::kCrept) {
      const std::int64_t crept = player.CurrentPos();
      player.SkipCreep(size64);
      Require(player.CurrentPos() >= crept);
      Require(player.CurrentPos() <= std::max(crept, size64));
    }
    RequireWithin(player);
  }
  for (int step = 0; step < 2; ++step) {
    try {
      player.StepBack();
    } catch (const std::exception&) {
    }
  }
  // Asks for size mod 201 out of 200, so from 0 up to 200.
  player.SeekTo(static_cast<int>(size % 201), 200);
  RequireWithin(player);
  player.End();
  // End must land exactly on the movie's size.
  Require(player.CurrentPos() == player.MovieSize());
  try {
    player.Home();
  } catch (const std::exception&) {
  }
  // Time comes from the fake clock, so five shortest delays pass without real waiting.
  player.Run();
  clock.Advance(5 * velmora::Player::kShortestDelay);
  RequireWithin(player);
}

void AviWriter(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  // Width and height run from 1 to 256. The low bit of the next byte picks 8 or 24 bits.
  const int width = static_cast<int>(in.Next(1)) + 1;
  const int height = static_cast<int>(in.Next(1)) + 1;
  const int bits = in.Next(1) & 1 ? 8 : 24;
  const std::uint32_t choice = in.Next(1);
  const std::span<const AviCodec> codecs = AviCodecs();
  // A codec byte below the codec count picks that codec's handler. 0xFF reads a raw four-byte
  // handler from the input; anything else is 0.
  const std::uint32_t handler =
      choice < codecs.size() ? codecs[choice].handler : (choice == 0xFF ? in.Next(4) : 0u);
  // A zero byte makes the rate a four-byte number; otherwise the next single byte is the rate.
  const auto rate = static_cast<std::int32_t>(in.Next(1) == 0 ? in.Next(4) : in.Next(1));
  const std::uint32_t disk = in.Next(3);
  // A nonzero three-byte disk value sets a limit below. Between 0 and 7 frames follow.
  const int frames = static_cast<int>(in.Next(1) % 8);

  // mkdtemp fills in the Xs and creates a new folder, so each run writes only there.
  char pattern[] = "/tmp/velmora-fuzz-XXXXXX";
  Require(::mkdtemp(pattern) != nullptr);
  const std::filesystem::path folder = pattern;
  const std::string path = (folder / "out.avi").string();
  {
    std::optional<ScopedAviDiskSpace> limit;
    if (disk != 0) limit.emplace(disk);

    // Rows are padded to four bytes. Example: width 5 at 24 bits gives (120 + 31) / 32 * 4 = 16.
    const std::int64_t stride = (std::int64_t{width} * bits + 31) / 32 * 4;
    // A 40-byte bitmap info header in little-endian fields, followed at 8 bits by a 256-entry,
    // 1024-byte palette.
    std::vector<std::uint8_t> format(40 + (bits == 8 ? 1024 : 0), 0);
    const auto put = [&format](std::size_t at, std::uint32_t value) {
      for (int i = 0; i < 4; ++i) format[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    put(0, 40);
    put(4, static_cast<std::uint32_t>(width));
    put(8, static_cast<std::uint32_t>(height));
    put(12, 1u | static_cast<std::uint32_t>(bits) << 16);
    put(20, static_cast<std::uint32_t>(stride * height));
    put(32, bits == 8 ? 256 : 0);
    // Fills the palette with a running byte pattern.
    for (std::size_t i = 40; i < format.size(); ++i) format[i] = static_cast<std::uint8_t>(i);

    std::unique_ptr<velmora::AviWriter> writer;
    // If Create fails, only the cleanup checks run.
    if (velmora::AviWriter::Create(path, writer) == kAviOk) {
      writer->AddVideoStream(velmora::testing::VideoStream(width, height, rate));
      AviCompressOptions options;
      options.handler = handler;
      // Quality is kept within 0 to 10000, and flags within the two known bits.
      options.quality = in.Next(2) % 10001;
      options.flags = in.Next(1) & (kCompressDataRate | kCompressKeyFrames);
      options.key_frame_every = in.Next(1);
      options.bytes_per_second = in.Next(2);
      writer->ChooseCodec(options);
      // A refused format is ignored, and frames are still written after it.
      try {
        writer->SetFormat(format);
      } catch (const AviError&) {
      }
      for (int k = 0; k < frames; ++k) {
        // Some frames as the decoder leaves them, straight to the codec, in
        // a buffer that ends where the last row does; some repeats; some
        // read back.
        const unsigned how = in.Next(1) % 4;
        if (how == 1) {
          // Four bytes a pixel plus 0 to 12 bytes of padding. Example: width 3, height 2 and 4
          // bytes of padding give a stride of 16 and a buffer of 28.
          const std::int64_t picture_stride = std::int64_t{width} * 4 + in.Next(1) % 4 * 4;
          std::vector<std::uint8_t> picture(
              static_cast<std::size_t>(picture_stride * (height - 1) + std::int64_t{width} * 4));
          // Input bytes fill what they can; the rest stays zero.
          const std::size_t copied = std::min(picture.size(), in.Left());
          if (copied > 0) std::memcpy(picture.data(), in.Rest(), copied);
          writer->WritePicture({picture, width, height, picture_stride});
          continue;
        }
        if (how == 2) {
          writer->RepeatFrame();
          continue;
        }
        if (how == 3) {
          // Reads the last frame back into a buffer as long as the format's image before writing
          // another.
          std::vector<std::uint8_t> back(static_cast<std::size_t>(stride * height));
          writer->LastFrameBitmap(back);
        }
        // Frames too short, as long as the format says, or longer.
        const std::int64_t length = std::max<std::int64_t>(
            0, stride * height + static_cast<std::int8_t>(in.Next(1)) * (k % 3 == 0 ? 1 : 0));
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(length));
        const std::size_t copied = std::min(pixels.size(), in.Left());
        if (copied > 0) std::memcpy(pixels.data(), in.Rest(), copied);
        writer->WriteFrame(pixels);
      }
      // A finished file stands at its place; one that could not be, or was
      // abandoned, leaves nothing.
      const int finished = writer->Finish();
      // Placed must agree with the file existing, and a failed finish never places.
      Require(writer->Placed() == std::filesystem::exists(path));
      if (finished != kAviOk) Require(!writer->Placed());
    }
  }
  // Once the limit and the writer are out of scope, no AVI writer may remain open.
  Require(AviWritersOpen() == 0);
  // The file, if it took its place, and nothing else.
  int entries = 0;
  // Any entry other than out.avi aborts, so temporary files must be gone.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    Require(entry.path() == path);
    ++entries;
  }
  if (entries == 1) {
    // A placed file starts with RIFF, a four-byte size, then "AVI ".
    char head[12] = {};
    std::FILE* out = std::fopen(path.c_str(), "rb");
    Require(out != nullptr);
    const std::size_t read = std::fread(head, 1, sizeof head, out);
    std::fclose(out);
    Require(read == sizeof head && std::memcmp(head, "RIFF", 4) == 0 &&
            std::memcmp(head + 8, "AVI ", 4) == 0);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace velmora::fuzz
