/*
 * Keeps the table of offered codecs, each with the multiple its sizes must be and its largest
 * picture, and answers lookups by four-character code without regard to case. It also turns codes
 * into text and reads a bitmap info header, with its colour table, into a BitmapFormat, refusing
 * what the writer cannot take.
 */
#include "platform/avi_format.h"

#include <cctype>

namespace velmora {
namespace {

// One offered codec: the entry AviCodecs lists, and the limits AviCodecTakes checks.
struct OfferedCodec {
  AviCodec offered;
  int size_multiple;
  // The largest picture, in pixels: the encoders' time and memory grow
  // with it, and past it they fail or run for hours.
  std::int64_t largest_picture;
};

constexpr std::int64_t k8K = 8192 * 8192;
constexpr std::int64_t k4K = 4096 * 2160;

const OfferedCodec kCodecs[] = {
    {{kUncompressedFrames, "Full Frames (Uncompressed)"}, 1, k8K},
    {{FourCC("msvc"), "Microsoft Video 1"}, 4, k4K},
    {{FourCC("cvid"), "Cinepak Codec by Radius"}, 4, k4K},
    {{FourCC("mp42"), "Microsoft MPEG-4 Video Codec V2"}, 2, k4K},
};

// Upper-cases each of the four bytes on its own, so "msvc" and "MSVC" compare equal.
std::uint32_t Upper(std::uint32_t code) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    out |= static_cast<std::uint32_t>(std::toupper(static_cast<int>((code >> shift) & 0xFF)))
           << shift;
  }
  return out;
}

// The first table entry whose code matches, ignoring case; nullptr when none does.
const OfferedCodec* Find(std::uint32_t handler) {
  for (const OfferedCodec& codec : kCodecs) {
    if (Upper(codec.offered.handler) == Upper(handler)) return &codec;
  }
  return nullptr;
}

// Four bytes from `at` as little-endian; the caller keeps `at + 3` inside the span.
std::uint32_t Little32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

}  // namespace

std::string FourCCText(std::uint32_t code) {
  std::string text(4, ' ');
  for (int i = 0; i < 4; ++i) text[i] = static_cast<char>((code >> (8 * i)) & 0xFF);
  return text;
}

std::span<const AviCodec> AviCodecs() {
  // Built once, on the first call, from the table in its order.
  static const std::array<AviCodec, std::size(kCodecs)> offered = [] {
    std::array<AviCodec, std::size(kCodecs)> list{};
    for (std::size_t i = 0; i < list.size(); ++i) list[i] = kCodecs[i].offered;
    return list;
  }();
  return offered;
}

std::optional<AviCodec> FindAviCodec(std::uint32_t handler) {
  const OfferedCodec* codec = Find(handler);
  if (codec == nullptr) return std::nullopt;
  return codec->offered;
}

// E.g. 640x480 for msvc: both sides divide by 4 and 307,200 pixels is under k4K, so true; 642 wide
// fails the multiple.
bool AviCodecTakes(std::uint32_t handler, AviFrameSize size) {
  const OfferedCodec* codec = Find(handler);
  return codec != nullptr && size.width > 0 && size.height > 0 &&
         size.width % codec->size_multiple == 0 && size.height % codec->size_multiple == 0 &&
         std::int64_t{size.width} * size.height <= codec->largest_picture;
}

int AviCodecSizeMultiple(std::uint32_t handler) {
  const OfferedCodec* codec = Find(handler);
  return codec != nullptr ? codec->size_multiple : 1;
}

std::int64_t AviCodecLargestPicture(std::uint32_t handler) {
  const OfferedCodec* codec = Find(handler);
  return codec != nullptr ? codec->largest_picture : 0;
}

std::optional<BitmapFormat> ParseBitmapFormat(std::span<const std::uint8_t> header) {
  if (header.size() < 40) return std::nullopt;
  // Read at the bitmap info header's offsets; the bit count is the 16-bit field at 14.
  const std::uint32_t header_size = Little32(header, 0);
  BitmapFormat format;
  format.width = static_cast<std::int32_t>(Little32(header, 4));
  format.height = static_cast<std::int32_t>(Little32(header, 8));
  format.bits = static_cast<int>(Little32(header, 14) & 0xFFFF);
  const std::uint32_t compression = Little32(header, 16);
  const std::uint32_t colours_used = Little32(header, 32);
  // Only positive heights pass, so the rows are bottom-up; a header size past the span is refused.
  if (header_size < 40 || header_size > header.size() || compression != 0 || format.width <= 0 ||
      format.height <= 0 || format.width > 65535 || format.height > 65535 ||
      (format.bits != 8 && format.bits != 24)) {
    return std::nullopt;
  }
  if (format.bits == 8) {
    // A colours-used of 0 means a full table of 256 entries.
    const std::size_t count = colours_used == 0 ? 256 : colours_used;
    if (count > 256 || header_size + 4 * count > header.size()) return std::nullopt;
    format.palette_size = static_cast<int>(count);
    for (std::size_t i = 0; i < count; ++i) {
      // Each entry is blue, green, red, reserved; read little-endian, the low 24 bits are
      // 0xRRGGBB, and the reserved byte gives way to opaque alpha.
      format.palette[i] = 0xFF000000u | (Little32(header, header_size + 4 * i) & 0xFFFFFF);
    }
  }
  return format;
}

}  // namespace velmora
