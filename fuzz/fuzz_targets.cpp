#include "fuzz_targets.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "memory_stream.h"
#include "movie/bitmap_file.h"
#include "movie/frame_scanner.h"
#include "movie/jpeg_picture.h"
#include "movie/navigation.h"
#include "platform/profile_file.h"
#include "platform/registry.h"

namespace velmora::fuzz {
namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

void Scanner(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  const Bytes window(bytes);
  for (const FrameCut& cut : {CutForward(window), CutJogBack(window), CutEnd(window)}) {
    // A cut lies within the window, and so does its frame.
    Require(cut.frame.empty() ||
            (cut.frame.data() >= bytes.data() &&
             cut.frame.data() + cut.frame.size() <= bytes.data() + bytes.size()));
  }
  MovieState movie;
  movie.MovieStream = std::make_unique<testing::MemoryStream>(bytes);
  movie.MovieSize = movie.MovieStream->Size();
  for (int step = 0; step < 8; ++step) {
    const std::int64_t before = movie.CurrentPos;
    const FrameStream frame = ForwardStep(movie);
    Require(movie.CurrentPos >= before);
    Require(frame.size() <= static_cast<std::size_t>(ScanWindowSize));
  }
  BackStep(movie);
  EndStep(movie);
  Require(movie.CurrentPos == movie.MovieSize);
  HomeStep(movie);
  SkipToFrameBoundary(movie, static_cast<std::int64_t>(size / 2));
}

void Picture(const std::uint8_t* data, std::size_t size) {
  try {
    JpegPicture picture = JpegPicture::Load(std::span<const std::uint8_t>(data, size));
    // Pictures of any size are loaded; the largest are not decoded here,
    // where each input has seconds, not minutes.
    const JpegHeader& header = picture.header();
    if (std::int64_t{header.width} * header.height > (std::int64_t{1} << 22)) return;
    if (const DecodedBitmap* bitmap = picture.Bitmap()) {
      const std::vector<std::uint8_t> file = SaveBitmapFile(*bitmap);
      Require(file.size() == BitmapFileSize(*bitmap));
      Require(bitmap->width == picture.header().width);
    }
  } catch (const JpegError&) {
  }
}

void ScaledDecode(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return;
  MovieState movie;
  // The default window, or one up to 16 MiB larger: a large window is read
  // in pieces.
  movie.window_size = ScanWindowSize + std::int64_t{data[0]} * (std::int64_t{1} << 16);
  const int rotation = data[1] % 4;
  movie.MovieStream =
      std::make_unique<testing::MemoryStream>(std::vector<std::uint8_t>(data + 2, data + size));
  movie.MovieSize = movie.MovieStream->Size();
  for (int step = 0; step < 3; ++step) {
    const FrameStream frame = ForwardStep(movie);
    if (frame.empty()) continue;
    try {
      JpegPicture picture = JpegPicture::Load(frame.bytes());
      const JpegHeader header = picture.header();
      if (std::int64_t{header.width} * header.height > (std::int64_t{1} << 22)) continue;
      const int scales[] = {8, 4, 2, 1};
      for (int k = 0; k < 4; ++k) {
        const int scale = scales[(k + rotation) % 4];
        const DecodedBitmap* bitmap = picture.Bitmap(scale);
        if (bitmap == nullptr) break;
        // The size asked for, or the full size once that was decoded.
        const bool full = bitmap->width == header.width && bitmap->height == header.height;
        Require(full || (bitmap->width == ScaledSide(header.width, scale) &&
                         bitmap->height == ScaledSide(header.height, scale)));
        Require(bitmap->stride >= std::int64_t{bitmap->width} * bitmap->bits_per_pixel / 8);
        Require(bitmap->ByteCount() <= bitmap->capacity);
      }
    } catch (const JpegError&) {
    }
  }
}

void Profile(const std::uint8_t* data, std::size_t size) {
  const ProfileText text =
      ProfileText::Parse(std::string(reinterpret_cast<const char*>(data), size));
  text.Get("Player", "Frames");
  // What is written reads back, and reads the same once more.
  const ProfileText written = ProfileText::Parse(text.With("Player", "Frames", "250"));
  Require(written.Get("Player", "Frames") == "250");
  const ProfileText again = ProfileText::Parse(written.With("Player", "Frames", "250"));
  Require(again.Get("Player", "Frames") == "250");
  if (const auto without = written.Without("Player", "Frames")) {
    Require(!ProfileText::Parse(*without).Get("Player", "Frames"));
  }
}

void Hive(const std::uint8_t* data, std::size_t size) {
  const auto hive =
      RegistryHive::FromRegText(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!hive) return;
  // What a hive read holds stays within its bound, and its written size is
  // known before it is made.
  Require(hive->Footprint() <=
          RegistryHive::kMemoryPerTextByte * size + RegistryHive::kMemorySlack);
  const std::string text = hive->ToRegText();
  Require(text.size() == hive->RegTextSize());
  const auto again = RegistryHive::FromRegText(text);
  Require(again.has_value());
  Require(again->ToRegText() == text);
}

}  // namespace velmora::fuzz
