#pragma once

#include <cstdint>
#include <vector>

namespace velmora::samplegen {

// An uncompressed picture to encode: 3 bytes per pixel (RGB) or 1 (grey),
// rows top-down and unpadded.
struct RgbImage {
  int width = 0;
  int height = 0;
  int components = 3;
  std::vector<std::uint8_t> pixels;
};

struct EncodeOptions {
  int quality = 75;
  bool progressive = false;
  bool arithmetic = false;
  bool cmyk = false;  // writes the RGB bytes as C, M, Y with K = 0
};

// Encodes one JPEG image with libjpeg. Samples and tests only: the viewer
// itself never encodes.
std::vector<std::uint8_t> EncodeJpeg(const RgbImage& image, const EncodeOptions& options = {});

}  // namespace velmora::samplegen
