/*
 * Renders one frame of a moving test pattern into a newly sized RgbImage with one or three
 * components per pixel. The top two thirds hold seven vertical bars and the rest a horizontal
 * gradient. A dark box then sweeps back and forth across the boundary, and the frame index is
 * drawn in scaled 3x5 digits on a black plate near the top left. All drawing goes through Canvas,
 * which clips to the image and folds colour to grey for one-component images, so shapes may run
 * past the edges.
 */
#include "test_pattern.h"

#include <array>
#include <string>

namespace velmora::samplegen {
namespace {

// 3x5 digit glyphs, one row per 3 bits.
constexpr std::array<std::array<std::uint8_t, 5>, 10> kDigits = {{
    {7, 5, 5, 5, 7},
    {2, 6, 2, 2, 7},
    {7, 1, 7, 4, 7},
    {7, 1, 7, 1, 7},
    {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7},
    {7, 4, 7, 5, 7},
    {7, 1, 2, 2, 2},
    {7, 5, 7, 5, 7},
    {7, 5, 7, 1, 7},
}};

// Seven RGB triples, one per bar, picked by x * 7 / width so that every x in [0, width) lands on
// one of them.
constexpr std::array<std::array<std::uint8_t, 3>, 7> kBars = {{
    {235, 235, 235},
    {235, 235, 16},
    {16, 235, 235},
    {16, 235, 16},
    {235, 16, 235},
    {235, 16, 16},
    {16, 16, 235},
}};

struct Canvas {
  RgbImage& image;
  void Put(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // Clipping here lets Fill and the digit plate run past the image edges, for example when x0 -
    // scale is negative.
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
    std::uint8_t* p =
        image.pixels.data() + (static_cast<std::size_t>(y) * image.width + x) * image.components;
    if (image.components == 1) {
      // The weights 77 + 150 + 29 sum to 256, so the shift divides by 256 and white (255, 255,
      // 255) stays 255.
      p[0] = static_cast<std::uint8_t>((r * 77 + g * 150 + b * 29) >> 8);
    } else {
      p[0] = r;
      p[1] = g;
      p[2] = b;
    }
  }
  void Fill(int x0, int y0, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    for (int y = y0; y < y0 + h; ++y) {
      for (int x = x0; x < x0 + w; ++x) Put(x, y, r, g, b);
    }
  }
};

}  // namespace

RgbImage TestPatternFrame(int width, int height, int index, bool grey) {
  RgbImage image{width, height, grey ? 1 : 3, {}};
  image.pixels.resize(static_cast<std::size_t>(width) * height * image.components);
  Canvas canvas{image};

  // Integer division: a height of 48 gives 32 rows of bars and 16 of gradient.
  const int bars_height = height * 2 / 3;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (y < bars_height) {
        // With a width of 64, x from 0 to 9 gives bar 0 (63 / 64 = 0), and x = 10 gives bar 1 (70
        // / 64 = 1).
        const auto& bar = kBars[static_cast<std::size_t>(x * 7 / width)];
        canvas.Put(x, y, bar[0], bar[1], bar[2]);
      } else {
        // v runs from 0 at the left edge to 255 at x = width - 1. Blue runs the opposite way.
        const auto v = static_cast<std::uint8_t>(x * 255 / (width - 1));
        canvas.Put(x, y, v, v, static_cast<std::uint8_t>(255 - v));
      }
    }
  }

  const int box = height / 6;
  const int travel = width - box;
  // pos runs over 0..2*travel-1 and folds back past travel, so the box goes right and then left.
  // With width 64 and height 48, box = 8 and travel = 56, and index 10 gives pos 80 and box_x 112
  // - 80 = 32.
  const int pos = (index * 8) % (2 * travel);
  const int box_x = pos < travel ? pos : 2 * travel - pos;
  // The box is centred vertically on the line between the bars and the gradient.
  canvas.Fill(box_x, bars_height - box / 2, box, box, 20, 20, 20);

  const std::string digits = std::to_string(index);
  const int scale = height / 24;
  const int x0 = width / 20;
  const int y0 = height / 20;
  // The plate extends one scale unit past the glyphs on each side. Each digit takes 4 columns (3
  // lit plus a gap), and the 5 glyph rows get a margin row above and below, 7 in all.
  canvas.Fill(x0 - scale, y0 - scale, static_cast<int>(digits.size()) * 4 * scale + scale,
              7 * scale, 0, 0, 0);
  for (std::size_t d = 0; d < digits.size(); ++d) {
    const auto& glyph = kDigits[static_cast<std::size_t>(digits[d] - '0')];
    for (int gy = 0; gy < 5; ++gy) {
      for (int gx = 0; gx < 3; ++gx) {
        // Bit 2 of a glyph row is its leftmost column, and bit 0 its rightmost.
        if ((glyph[static_cast<std::size_t>(gy)] >> (2 - gx)) & 1) {
          canvas.Fill(x0 + (static_cast<int>(d) * 4 + gx) * scale, y0 + gy * scale, scale, scale,
                      255, 255, 255);
        }
      }
    }
  }
  return image;
}

}  // namespace velmora::samplegen
