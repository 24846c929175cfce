// The forward step of the whole program beside a bare loop written here:
// read a window with pread, find the end marker with memchr, decode with
// libjpeg into one buffer. Both walk the same movies, in alternating
// rounds; the ratio of each pair is printed, and their median.
//   step_compare [rounds]
#include <fcntl.h>
#include <unistd.h>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <QElapsedTimer>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bare_decode.h"
#include "bench_support.h"
#include "movie/player/player.h"

namespace {

constexpr std::size_t kWindow = 150000;

// Seconds a frame, walking the movie with the program's own step and the
// picture's decode, as a paint asks for it.
double OurStep(const std::string& movie, int& frames) {
  velmora::Player player(33);
  player.Open(QString::fromStdString(movie));
  QElapsedTimer clock;
  clock.start();
  frames = 0;
  while (player.CurrentPos() < player.MovieSize()) {
    player.StepForward();
    player.DecodeFrame();
    ++frames;
  }
  return static_cast<double>(clock.nsecsElapsed()) / 1e9 / frames;
}

// The same walk with nothing of the program's.
double BareStep(const std::string& movie, int& frames) {
  const int fd = ::open(movie.c_str(), O_RDONLY);
  std::vector<std::uint8_t> window(kWindow);
  std::vector<std::uint8_t> pixels;
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  err.emit_message = [](j_common_ptr, int) {};
  jpeg_create_decompress(&cinfo);
  QElapsedTimer clock;
  clock.start();
  frames = 0;
  off_t pos = 0;
  while (true) {
    const ssize_t n = ::pread(fd, window.data(), kWindow, pos);
    if (n <= 0) break;
    std::size_t end = 0;
    for (const std::uint8_t* at = window.data(); at + 1 < window.data() + n; ++at) {
      at = static_cast<const std::uint8_t*>(
          std::memchr(at, 0xFF, static_cast<std::size_t>(window.data() + n - at - 1)));
      if (at == nullptr) break;
      if (at[1] == 0xD9) {
        end = static_cast<std::size_t>(at - window.data()) + 1;
        break;
      }
    }
    if (end == 0) break;
    jpeg_mem_src(&cinfo, window.data(), static_cast<unsigned long>(end));
    jpeg_read_header(&cinfo, TRUE);
    velmora::bench::DecodeRead(cinfo, pixels);
    jpeg_abort_decompress(&cinfo);
    pos += static_cast<off_t>(end + 1);
    ++frames;
  }
  jpeg_destroy_decompress(&cinfo);
  ::close(fd);
  return static_cast<double>(clock.nsecsElapsed()) / 1e9 / frames;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  for (const char* sample :
       {"sample-320.mjpg", "sample.mjpg", "sample-camera.mjpg", "sample-720p.mjpg"}) {
    const std::string movie = std::string(VELMORA_SAMPLE_DIR) + "/" + sample;
    std::vector<double> ours, bare, ratios;
    int frames = 0;
    OurStep(movie, frames);  // the file in the page cache, both warm
    for (int round = 0; round < rounds; ++round) {
      const double mine = OurStep(movie, frames);
      const double theirs = BareStep(movie, frames);
      ours.push_back(mine);
      bare.push_back(theirs);
      ratios.push_back(mine / theirs);
    }
    std::printf("%-20s %4d frames  step %7.1f us  bare loop %7.1f us  ratio %.3f\n", sample, frames,
                velmora::bench::Median(ours) * 1e6, velmora::bench::Median(bare) * 1e6,
                velmora::bench::Median(ratios));
  }
  return 0;
}
