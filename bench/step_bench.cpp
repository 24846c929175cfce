// The cost of each navigation step (read the window, scan, copy, load the
// header, decode) beside a bare libjpeg decode of the same frames, at the
// start of a small movie and at the tail of one past 4 GB.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>
#include "bare_decode.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "movie/frame_scanner.h"
#include "movie/jpeg_picture.h"
#include "movie/navigation.h"
#include "platform/read_only_file.h"

namespace {

using velmora::FrameStream;
using velmora::MovieState;

std::string SamplePath(const char* name) {
  return std::string(VELMORA_SAMPLE_DIR) + "/" + name;
}

MovieState OpenMovie(const std::string& path) {
  MovieState movie;
  movie.MovieFileName = path;
  movie.MovieStream = velmora::OpenReadOnlyFile(path);
  movie.MovieSize = movie.MovieStream->Size();
  return movie;
}

void Show(FrameStream frame) {
  try {
    velmora::JpegPicture picture = velmora::JpegPicture::Load(std::move(frame));
    benchmark::DoNotOptimize(picture.Bitmap());
  } catch (const velmora::JpegError&) {
  }
}

// A movie past 4 GB: a hole, then the sample's first megabyte of whole
// frames at its tail.
std::string HugeSparseMovie(const char* sample) {
  const std::string path =
      std::filesystem::temp_directory_path() / (std::string("velmora-huge-") + sample);
  const std::int64_t hole = std::int64_t{9} << 29;  // 4.5 GiB
  const std::vector<char> tail = [&] {
    std::FILE* in = std::fopen(SamplePath(sample).c_str(), "rb");
    std::vector<char> bytes(1 << 20);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
    std::fclose(in);
    const char end[] = {'\xFF', '\xD9'};
    bytes.erase(std::find_end(bytes.begin(), bytes.end(), end, end + 2) + 2, bytes.end());
    return bytes;
  }();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (::pwrite(fd, tail.data(), tail.size(), hole) != static_cast<ssize_t>(tail.size())) {
    std::abort();
  }
  ::close(fd);
  return path;
}

// Forward steps from `start`, back to `start` at the end of the movie.
void ForwardSteps(benchmark::State& state, MovieState movie, std::int64_t start) {
  movie.CurrentPos = start;
  for (auto _ : state) {
    if (movie.CurrentPos >= movie.MovieSize) movie.CurrentPos = start;
    Show(velmora::ForwardStep(movie));
  }
  state.counters["steps/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ForwardStep(benchmark::State& state, const char* sample) {
  ForwardSteps(state, OpenMovie(SamplePath(sample)), 0);
}

void BM_ForwardStepPast4GB(benchmark::State& state, const char* sample) {
  const std::string path = HugeSparseMovie(sample);
  ForwardSteps(state, OpenMovie(path), std::int64_t{9} << 29);
  std::filesystem::remove(path);
}

// The same frames, decoded by libjpeg alone from memory.
void BM_BareDecode(benchmark::State& state, const char* sample) {
  MovieState movie = OpenMovie(SamplePath(sample));
  std::vector<std::vector<std::uint8_t>> frames;
  while (movie.CurrentPos < movie.MovieSize) {
    const FrameStream frame = velmora::ForwardStep(movie);
    frames.emplace_back(frame.begin(), frame.end());
  }
  std::vector<std::uint8_t> pixels;
  std::size_t next = 0;
  for (auto _ : state) {
    velmora::bench::BareDecode(frames[next++ % frames.size()], pixels);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_BackStep(benchmark::State& state, const char* sample) {
  MovieState movie = OpenMovie(SamplePath(sample));
  movie.CurrentPos = movie.MovieSize;
  for (auto _ : state) {
    if (movie.CurrentPos < velmora::ScanWindowSize) movie.CurrentPos = movie.MovieSize;
    Show(velmora::BackStep(movie));
  }
  state.counters["steps/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_EndStep(benchmark::State& state, const char* sample) {
  MovieState movie = OpenMovie(SamplePath(sample));
  for (auto _ : state) Show(velmora::EndStep(movie));
  state.counters["steps/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// A press on the bar: skip to a frame boundary, then a forward step, from
// one window where the frame lies in it.
void BM_Seek(benchmark::State& state, const char* sample) {
  MovieState movie = OpenMovie(SamplePath(sample));
  int position = 0;
  for (auto _ : state) {
    position = (position + 37) % 100;
    Show(velmora::SeekStep(movie, velmora::OffsetAtBarPosition(position, movie.MovieSize)));
  }
  state.counters["steps/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

#define VELMORA_STEP_BENCHMARKS(sample_name, file)                                            \
  BENCHMARK_CAPTURE(BM_BareDecode, sample_name, file)->Unit(benchmark::kMicrosecond);         \
  BENCHMARK_CAPTURE(BM_ForwardStep, sample_name, file)->Unit(benchmark::kMicrosecond);        \
  BENCHMARK_CAPTURE(BM_ForwardStepPast4GB, sample_name, file)->Unit(benchmark::kMicrosecond); \
  BENCHMARK_CAPTURE(BM_BackStep, sample_name, file)->Unit(benchmark::kMicrosecond);           \
  BENCHMARK_CAPTURE(BM_EndStep, sample_name, file)->Unit(benchmark::kMicrosecond);            \
  BENCHMARK_CAPTURE(BM_Seek, sample_name, file)->Unit(benchmark::kMicrosecond)

VELMORA_STEP_BENCHMARKS(colour_640x480, "sample.mjpg");
VELMORA_STEP_BENCHMARKS(colour_1280x720, "sample-720p.mjpg");

BENCHMARK_MAIN();
