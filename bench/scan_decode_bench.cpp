// Frames per second of the scanner alone and of scan + decode, walking the
// sample movies with the forward rule, beside a bare libjpeg decode of the
// same frames.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>
#include "bare_decode.h"

#include "movie/frame_scanner.h"
#include "movie/jpeg_picture.h"
#include "platform/read_only_file.h"

namespace {

using velmora::CutForward;
using velmora::ReadScanWindow;

std::string SamplePath(const char* name) {
  return std::string(VELMORA_SAMPLE_DIR) + "/" + name;
}

// Walks the whole movie from offset 0. At each position it reads a scan window, cuts the first
// frame forward in it, hands that frame to on_frame, and moves past it. It returns the number of
// frames seen.
template <typename OnFrame>
std::int64_t WalkMovie(velmora::SeekableStream& movie, OnFrame on_frame) {
  std::int64_t frames = 0;
  std::int64_t pos = 0;
  const std::int64_t size = movie.Size();
  while (pos < size) {
    const velmora::ScanWindow window = ReadScanWindow(movie, pos);
    const velmora::FrameCut cut = CutForward(window.bytes());
    on_frame(cut.frame);
    // cut.end is an index within the window, which starts at pos, so adding one lands on the byte
    // after the frame. For example, pos 5000 with cut.end 1234 gives a next pos of 6235.
    pos += cut.end + 1;
    ++frames;
  }
  return frames;
}

void BM_ScanOnly(benchmark::State& state, const char* sample) {
  auto movie = velmora::OpenReadOnlyFile(SamplePath(sample));
  std::int64_t frames = 0;
  // Each benchmark iteration walks the entire movie. frames sums over all iterations, so the
  // kIsRate counter divides the total by the elapsed time to give frames per second.
  for (auto _ : state) {
    frames +=
        WalkMovie(*movie, [](velmora::Bytes frame) { benchmark::DoNotOptimize(frame.data()); });
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

void BM_ScanAndDecode(benchmark::State& state, const char* sample) {
  auto movie = velmora::OpenReadOnlyFile(SamplePath(sample));
  std::int64_t frames = 0;
  for (auto _ : state) {
    frames += WalkMovie(*movie, [](velmora::Bytes frame) {
      // Every frame is fully loaded here, and the bitmap is kept alive so the decode is counted in
      // the rate.
      velmora::JpegPicture picture = velmora::JpegPicture::Load(frame);
      benchmark::DoNotOptimize(picture.Bitmap());
    });
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

// The same frames decoded by libjpeg with nothing of ours around it.
void BM_BareLibjpegDecode(benchmark::State& state, const char* sample) {
  auto movie = velmora::OpenReadOnlyFile(SamplePath(sample));
  std::vector<std::vector<std::uint8_t>> frames;
  // The frames are copied into owned buffers once, before timing. The timed loop then measures
  // only libjpeg's decode, with no reading or scanning.
  WalkMovie(*movie, [&](velmora::Bytes frame) { frames.emplace_back(frame.begin(), frame.end()); });
  // One pixel buffer is reused across every decode.
  std::vector<std::uint8_t> pixels;
  std::int64_t decoded = 0;
  for (auto _ : state) {
    for (const auto& frame : frames) {
      velmora::bench::BareDecode(frame, pixels);
      benchmark::DoNotOptimize(pixels.data());
      ++decoded;
    }
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(decoded), benchmark::Counter::kIsRate);
}

}  // namespace

// Each benchmark runs on the three sample movies and reports in milliseconds. The second argument
// names the run.
BENCHMARK_CAPTURE(BM_ScanOnly, colour_640x480, "sample.mjpg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScanOnly, grey_640x480, "sample-grey.mjpg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScanOnly, colour_1280x720, "sample-720p.mjpg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScanAndDecode, colour_640x480, "sample.mjpg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScanAndDecode, grey_640x480, "sample-grey.mjpg")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScanAndDecode, colour_1280x720, "sample-720p.mjpg")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareLibjpegDecode, colour_640x480, "sample.mjpg")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareLibjpegDecode, grey_640x480, "sample-grey.mjpg")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareLibjpegDecode, colour_1280x720, "sample-720p.mjpg")
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
