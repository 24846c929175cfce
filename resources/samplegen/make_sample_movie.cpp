// Writes a Motion-JPEG sample movie: test-pattern frames back to back.
//   make_sample_movie OUT WIDTH HEIGHT FRAMES [plain|grey|detailed] [WINDOW] [QUALITY]
// A detailed movie has the grain and texture of a camera's picture, so its
// frames are as large (and as slow to decode) as a camera's. Each frame is
// smaller than the scan window the movie is for: WINDOW bytes, by default
// the 150000 the player reads with unless told otherwise. QUALITY is the
// encoder's, 1 to 100: 85 for a detailed movie, 75 otherwise.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "jpeg_encoder.h"
#include "test_pattern.h"

namespace {

// A fine texture and some sensor noise over the whole picture.
void AddGrain(velmora::samplegen::RgbImage& image, unsigned seed) {
  unsigned state = 2166136261u ^ seed;
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    state = state * 1664525u + 1013904223u;
    const auto x = static_cast<int>((i / 3) % static_cast<std::size_t>(image.width));
    const auto y = static_cast<int>((i / 3) / static_cast<std::size_t>(image.width));
    const int texture = ((x * 7 + y * 13) % 14) - 7;
    const int noise = static_cast<int>(state >> 29) - 4;
    const int value = image.pixels[i] + texture + noise;
    image.pixels[i] = static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr,
                 "usage: %s OUT WIDTH HEIGHT FRAMES [plain|grey|detailed] [WINDOW] [QUALITY]\n",
                 argv[0]);
    return 2;
  }
  const std::string out_path = argv[1];
  const int width = std::atoi(argv[2]);
  const int height = std::atoi(argv[3]);
  const int frames = std::atoi(argv[4]);
  const std::string look = argc > 5 ? argv[5] : "";
  const bool grey = look == "grey";
  const bool detailed = look == "detailed";
  const long long window = argc > 6 ? std::atoll(argv[6]) : 150000;
  const int quality = argc > 7 ? std::atoi(argv[7]) : detailed ? 85 : 75;
  if (width < 16 || height < 16 || frames < 1 || window < 1 || quality < 1 || quality > 100) {
    std::fprintf(stderr, "make_sample_movie: bad size or frame count\n");
    return 2;
  }

  const std::string temp_path = out_path + ".part";
  std::ofstream out(temp_path, std::ios::binary | std::ios::trunc);
  for (int i = 0; i < frames; ++i) {
    velmora::samplegen::RgbImage image =
        velmora::samplegen::TestPatternFrame(width, height, i, grey);
    if (detailed) AddGrain(image, static_cast<unsigned>(i));
    const auto jpeg = velmora::samplegen::EncodeJpeg(image, {.quality = quality});
    if (static_cast<long long>(jpeg.size()) >= window) {
      std::fprintf(stderr, "make_sample_movie: frame %d is %zu bytes, too large\n", i, jpeg.size());
      return 1;
    }
    out.write(reinterpret_cast<const char*>(jpeg.data()),
              static_cast<std::streamsize>(jpeg.size()));
  }
  out.close();
  if (!out || std::rename(temp_path.c_str(), out_path.c_str()) != 0) {
    std::fprintf(stderr, "make_sample_movie: cannot write %s\n", out_path.c_str());
    return 1;
  }
  return 0;
}
