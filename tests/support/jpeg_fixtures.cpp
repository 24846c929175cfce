/*
 * Makes the JPEG inputs the tests need. Frames start as test patterns encoded by samplegen and are
 * then edited as bytes: an APP1 thumbnail or COM padding is put in after SOI, SOF fields are
 * patched, and the last scan is broken or repeated. The SOF edits find their segment by walking
 * the marker segments from the start of the frame. ReferenceDecode decodes a frame with libjpeg to
 * give pixels to compare against, and ReadFile and WriteFile move bytes to and from disk.
 */
#include "jpeg_fixtures.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "test_pattern.h"

namespace velmora::testing {
namespace {

// Each length counts its own two bytes, so the next marker is at i + 2 + length: an APP0 at 2 with
// length 16 puts the next one at 20.
std::size_t SegmentAfter(const ByteVector& frame, std::uint8_t marker) {
  // Walks the marker segments that precede the first scan.
  std::size_t i = 2;
  while (i + 4 <= frame.size() && frame[i] == 0xFF) {
    const std::uint8_t m = frame[i + 1];
    if (m == marker) return i;
    // The walk stops at SOS, because the scan data that follows has no segment lengths.
    if (m == 0xDA) break;
    i += 2 + (static_cast<std::size_t>(frame[i + 2]) << 8 | frame[i + 3]);
  }
  throw std::runtime_error("marker not found in fixture frame");
}

std::size_t StartOfFrame(const ByteVector& frame) {
  // Tries the baseline, extended, progressive and two arithmetic SOF markers in turn and returns
  // the first one found.
  for (std::uint8_t m : {0xC0, 0xC1, 0xC2, 0xC9, 0xCA}) {
    try {
      return SegmentAfter(frame, m);
    } catch (const std::runtime_error&) {
    }
  }
  throw std::runtime_error("no SOF in fixture frame");
}

}  // namespace

ByteVector ColourFrame(int width, int height, int index, const samplegen::EncodeOptions& options) {
  return samplegen::EncodeJpeg(samplegen::TestPatternFrame(width, height, index, false), options);
}

ByteVector GreyFrame(int width, int height, int index) {
  return samplegen::EncodeJpeg(samplegen::TestPatternFrame(width, height, index, true));
}

ByteVector Join(const std::vector<ByteVector>& parts) {
  ByteVector out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

ByteVector WithThumbnail(const ByteVector& frame, const ByteVector& inner) {
  // The length covers its own two bytes, "Exif" and two zeros (6), and the inner data: a 500-byte
  // inner JPEG gives 508.
  const std::size_t length = inner.size() + 2 + 6;
  ByteVector segment = {0xFF,
                        0xE1,
                        static_cast<std::uint8_t>(length >> 8),
                        static_cast<std::uint8_t>(length),
                        'E',
                        'x',
                        'i',
                        'f',
                        0,
                        0};
  segment.insert(segment.end(), inner.begin(), inner.end());
  ByteVector out(frame.begin(), frame.begin() + 2);
  out.insert(out.end(), segment.begin(), segment.end());
  out.insert(out.end(), frame.begin() + 2, frame.end());
  return out;
}

ByteVector PaddedToSize(const ByteVector& frame, std::size_t total) {
  std::size_t extra = total - frame.size();
  // A padding segment needs at least 4 bytes for its marker and length, so 1 to 3 extra bytes
  // cannot be made.
  if (total < frame.size() || (extra > 0 && extra < 4)) {
    throw std::runtime_error("cannot pad to that size");
  }
  ByteVector out(frame.begin(), frame.begin() + 2);
  while (extra > 0) {
    std::size_t segment = std::min<std::size_t>(extra, 65535 + 2);
    // A leftover of 1 to 3 could not be padded, so this segment shrinks by 4: 65540 extra gives
    // 65533 now and 7 after.
    if (extra - segment > 0 && extra - segment < 4) segment -= 4;
    const std::size_t length = segment - 2;
    out.insert(out.end(), {0xFF, 0xFE, static_cast<std::uint8_t>(length >> 8),
                           static_cast<std::uint8_t>(length)});
    // The filler is length minus 2 bytes, so marker, length and filler add up to exactly
    // `segment`.
    out.insert(out.end(), length - 2, 'x');
    extra -= segment;
  }
  out.insert(out.end(), frame.begin() + 2, frame.end());
  return out;
}

ByteVector WithPrecision(const ByteVector& frame, int bits) {
  ByteVector out = frame;
  // Within SOF, precision is 4 bytes past the marker, followed by height and then width, each
  // big-endian.
  out[StartOfFrame(out) + 4] = static_cast<std::uint8_t>(bits);
  return out;
}

ByteVector WithDimensions(const ByteVector& frame, int width, int height) {
  ByteVector out = frame;
  const std::size_t sof = StartOfFrame(out);
  out[sof + 5] = static_cast<std::uint8_t>(height >> 8);
  out[sof + 6] = static_cast<std::uint8_t>(height);
  out[sof + 7] = static_cast<std::uint8_t>(width >> 8);
  out[sof + 8] = static_cast<std::uint8_t>(width);
  return out;
}

ByteVector FailingProgressiveFrame(int width, int height) {
  ByteVector frame = ColourFrame(width, height, 0, {.progressive = true});
  std::size_t last_sos = 0;
  for (std::size_t i = 0; i + 1 < frame.size(); ++i) {
    // Scan data stuffs each FF with a 00, so FF DA can only be a real SOS marker, and the last one
    // found is the last scan.
    if (frame[i] == 0xFF && frame[i + 1] == 0xDA) last_sos = i;
  }
  const std::size_t components = frame[last_sos + 4];
  // The component count sits 4 bytes past SOS and 2 bytes follow for each component; then come Ss
  // and Se, so this byte is Se.
  frame[last_sos + 5 + 2 * components + 1] = 0x7F;  // Se far beyond 63
  return frame;
}

ByteVector WithRepeatedLastScan(const ByteVector& frame, int copies) {
  std::size_t last_sos = 0;
  for (std::size_t i = 0; i + 1 < frame.size(); ++i) {
    if (frame[i] == 0xFF && frame[i + 1] == 0xDA) last_sos = i;
  }
  // The frame's last two bytes are taken to be the EOI marker.
  const std::size_t eoi = frame.size() - 2;
  ByteVector scan(frame.begin() + static_cast<std::ptrdiff_t>(last_sos),
                  frame.begin() + static_cast<std::ptrdiff_t>(eoi));
  ByteVector out(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(eoi));
  // The last scan, from its SOS up to EOI, is added `copies` more times before a new EOI.
  for (int i = 0; i < copies; ++i) out.insert(out.end(), scan.begin(), scan.end());
  out.push_back(0xFF);
  out.push_back(0xD9);
  return out;
}

ReferenceImage ReferenceDecode(const ByteVector& frame) {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  // On a libjpeg error the message is printed and the process aborts, so a bad fixture stops the
  // test there.
  err.error_exit = [](j_common_ptr c) {
    (*c->err->output_message)(c);
    std::abort();
  };
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, frame.data(), static_cast<unsigned long>(frame.size()));
  jpeg_read_header(&cinfo, TRUE);
  // One component decodes as grey; any other count decodes as RGB.
  cinfo.out_color_space = cinfo.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(&cinfo);
  ReferenceImage image{static_cast<int>(cinfo.output_width),
                       static_cast<int>(cinfo.output_height),
                       cinfo.output_components,
                       {}};
  const std::size_t stride = static_cast<std::size_t>(image.width) * image.components;
  image.pixels.resize(stride * image.height);
  // Rows are written top-down, one scanline at a time, each `stride` bytes (width times
  // components).
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = image.pixels.data() + stride * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return image;
}

ByteVector ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be read gives an empty vector.
  return ByteVector(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const ByteVector& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

}  // namespace velmora::testing
