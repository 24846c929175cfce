#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jpeg_encoder.h"

namespace velmora::testing {

using ByteVector = std::vector<std::uint8_t>;

ByteVector ColourFrame(int width = 64, int height = 48, int index = 0,
                       const samplegen::EncodeOptions& options = {});
ByteVector GreyFrame(int width = 64, int height = 48, int index = 0);

// Concatenation of frames, as a movie file holds them.
ByteVector Join(const std::vector<ByteVector>& parts);

// The frame with `inner` carried in an APP1 segment right after its SOI, as
// cameras embed a thumbnail in their metadata.
ByteVector WithThumbnail(const ByteVector& frame, const ByteVector& inner);

// The frame grown to exactly `total` bytes by comment segments after its
// SOI; it decodes to the same picture.
ByteVector PaddedToSize(const ByteVector& frame, std::size_t total);

// The frame with its SOF segment patched.
ByteVector WithPrecision(const ByteVector& frame, int bits);
ByteVector WithDimensions(const ByteVector& frame, int width, int height);

// A progressive frame whose last scan is repeated `copies` more times.
ByteVector WithRepeatedLastScan(const ByteVector& frame, int copies);
// A progressive frame whose last scan has an impossible spectral range: its
// header reads fine, its decompression fails.
ByteVector FailingProgressiveFrame(int width = 64, int height = 48);

// Decodes with libjpeg in the plainest way (RGB or grey, no quantizing), as
// an independent reference. Aborts on bad input: fixtures are good frames.
struct ReferenceImage {
  int width = 0;
  int height = 0;
  int components = 0;
  ByteVector pixels;  // top-down, unpadded
};
ReferenceImage ReferenceDecode(const ByteVector& frame);

ByteVector ReadFile(const std::string& path);
void WriteFile(const std::string& path, const ByteVector& bytes);

}  // namespace velmora::testing
