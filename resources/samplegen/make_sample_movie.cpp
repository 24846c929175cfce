// Writes a Motion-JPEG sample movie: test-pattern frames back to back.
//   make_sample_movie OUT WIDTH HEIGHT FRAMES [grey]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "jpeg_encoder.h"
#include "test_pattern.h"

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s OUT WIDTH HEIGHT FRAMES [grey]\n", argv[0]);
    return 2;
  }
  const std::string out_path = argv[1];
  const int width = std::atoi(argv[2]);
  const int height = std::atoi(argv[3]);
  const int frames = std::atoi(argv[4]);
  const bool grey = argc > 5 && std::string(argv[5]) == "grey";
  if (width < 16 || height < 16 || frames < 1) {
    std::fprintf(stderr, "make_sample_movie: bad size or frame count\n");
    return 2;
  }

  const std::string temp_path = out_path + ".part";
  std::ofstream out(temp_path, std::ios::binary | std::ios::trunc);
  for (int i = 0; i < frames; ++i) {
    const auto jpeg = velmora::samplegen::EncodeJpeg(
        velmora::samplegen::TestPatternFrame(width, height, i, grey));
    if (jpeg.size() >= 150000) {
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
