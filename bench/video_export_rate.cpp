// The video kinds' exports beside ffmpeg's, on the same frames, in one run:
//   video_export_rate [rounds] [kind]
// For each codec at 640x480 and 1920x1080, in paired rounds, the wall time
// of velmorascope --export OUT and of
//   ffmpeg -f mjpeg -i MOVIE -c:v <the same encoder> <the same settings> OUT
// and the median ratio of their rates (above 1: ours is faster), each
// file's size and its PSNR against the movie. Then the frames as JPEG files
// beside ffmpeg's -c copy, checked byte for byte; a 10 s animated WebP's
// size and time beside ffmpeg's; and the largest memory each kind takes
// over 1,000 and 5,000 frames.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "command_timing.h"

namespace {

using velmora::bench::CommandSeconds;
using velmora::bench::Paired;
using velmora::bench::PeakKib;
using velmora::bench::RunPaired;

struct Codec {
  const char* name;
  const char* out;     // our file, whose extension picks the container
  const char* ours;    // our options
  const char* ffmpeg;  // the same encoder with what our quality 75 gives it
};

const Codec kCodecs[] = {
    {"h264", "ours.mp4", "", "-c:v libx264 -crf 23 -pix_fmt yuv420p -movflags +faststart"},
    {"vp9", "ours.webm", "",
     "-c:v libvpx-vp9 -crf 31 -b:v 0 -row-mt 1 -cpu-used 4 -pix_fmt yuv420p"},
    {"av1", "ours-av1.mp4", "--codec av1",
     "-c:v libsvtav1 -crf 35 -preset 8 -pix_fmt yuv420p -movflags +faststart"},
};

std::string Quoted(const std::string& text) {
  return "'" + text + "'";
}

std::string Ours(const std::string& movie, const std::string& out, const std::string& extra) {
  return "env -u DISPLAY SVT_LOG=0 " + Quoted(VELMORA_PROGRAM) + " --export " + Quoted(out) +
         " --overwrite " + extra + " " + Quoted(movie) + " 2>/dev/null";
}

std::string Theirs(const std::string& movie, const std::string& options, const std::string& out) {
  return "SVT_LOG=0 ffmpeg -v error -y -f mjpeg -i " + Quoted(movie) + " " + options + " " +
         Quoted(out);
}

std::string Captured(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

// The average PSNR of a file against the movie, frame by frame.
double Psnr(const std::string& file, const std::string& movie) {
  const std::string log = Captured(
      "ffmpeg -v info -nostats -i " + Quoted(file) + " -f mjpeg -i " + Quoted(movie) +
      " -lavfi '[0:v]setpts=N/TB[a];[1:v]format=yuv420p,setpts=N/TB[b];[a][b]psnr' -f null - "
      "2>&1");
  std::smatch match;
  return std::regex_search(log, match, std::regex("average:([0-9.]+)")) ? std::stod(match[1]) : 0;
}

double MiB(const std::string& path) {
  return static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
}

bool SameBytes(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::ifstream x(a, std::ios::binary);
  std::ifstream y(b, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(x), {}) ==
         std::vector<char>(std::istreambuf_iterator<char>(y), {});
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
  const std::string only = argc > 2 ? argv[2] : "";
  const velmora::bench::BenchHome bench_home;
  const std::filesystem::path home = bench_home.path().toStdString();
  const std::string camera = std::string(VELMORA_SAMPLE_DIR) + "/sample-camera.mjpg";
  const std::string full_hd = (home / "camera-1080p.mjpg").string();
  // A camera's 1080p frames are larger than the default scan window.
  CommandSeconds(Quoted(VELMORA_MAKE_SAMPLE) + " " + Quoted(full_hd) +
                 " 1920 1080 60 detailed 1000000");

  for (const std::string& movie : {camera, full_hd}) {
    for (const Codec& codec : kCodecs) {
      if (!only.empty() && only != codec.name) continue;
      const std::string out = (home / codec.out).string();
      const std::string theirs = (home / (std::string("ffmpeg-") + codec.out)).string();
      const std::string options = std::string(codec.ours) + " --scan-window 1000000";
      const Paired paired =
          RunPaired(rounds, Ours(movie, out, options), Theirs(movie, codec.ffmpeg, theirs));
      std::printf(
          "%-20s %-5s ours %6.2f s %6.2f MiB %6.2f dB | ffmpeg %6.2f s %6.2f MiB %6.2f dB | "
          "rate ratio (median) %.2f\n",
          std::filesystem::path(movie).filename().c_str(), codec.name, paired.first_seconds,
          MiB(out), Psnr(out, movie), paired.second_seconds, MiB(theirs), Psnr(theirs, movie),
          paired.rate_ratio);
      std::fflush(stdout);
    }
  }

  if (only.empty() || only == "jpeg-files") {
    const std::filesystem::path ours = home / "frames";
    const std::filesystem::path theirs = home / "ffmpeg-frames";
    const Paired paired =
        RunPaired(rounds,
                  "env -u DISPLAY " + Quoted(VELMORA_PROGRAM) + " --export-frames " +
                      Quoted(ours.string()) + " " + Quoted(camera) + " 2>/dev/null",
                  "ffmpeg -v error -f mjpeg -i " + Quoted(camera) + " -c copy -f image2 " +
                      Quoted((theirs / "%06d.jpg").string()),
                  [&] {
                    for (const auto& folder : {ours, theirs}) {
                      std::filesystem::remove_all(folder);
                      std::filesystem::create_directories(folder);
                    }
                  });
    int files = 0, same = 0;
    for (int k = 1;; ++k) {
      char name[32], theirs_name[32];
      std::snprintf(name, sizeof name, "sample-camera-%06d.jpg", k);
      std::snprintf(theirs_name, sizeof theirs_name, "%06d.jpg", k);
      if (!std::filesystem::exists(ours / name)) break;
      ++files;
      same += SameBytes(ours / name, theirs / theirs_name) ? 1 : 0;
    }
    std::printf("jpeg-files: %d files, %d byte-identical to ffmpeg's copies; rate ratio %.2f\n",
                files, same, paired.rate_ratio);
  }

  if (only.empty() || only == "webp") {
    // 10 s at 25 frames a second from the 640x480 camera.
    const std::string out = (home / "clip.webp").string();
    const std::string theirs = (home / "ffmpeg-clip.webp").string();
    const Paired paired =
        RunPaired(rounds, Ours(camera, out, "--to 250"),
                  "ffmpeg -v error -y -f mjpeg -i " + Quoted(camera) +
                      " -frames:v 250 -c:v libwebp_anim -quality 75 -loop 0 -pix_fmt yuv420p " +
                      Quoted(theirs));
    std::printf(
        "webp 10 s: ours %.2f s %.2f MiB | ffmpeg %.2f s %.2f MiB | size ratio %.3f, "
        "time ratio (ours/theirs, median) %.2f\n",
        paired.first_seconds, MiB(out), paired.second_seconds, MiB(theirs), MiB(out) / MiB(theirs),
        1 / paired.rate_ratio);
  }

  // Memory over a long export: the camera's frames written 1,000 and 5,000
  // times, through --to on a movie made long by repeating it.
  if (only.empty() || only == "memory") {
    const std::string long_movie = (home / "long.mjpg").string();
    std::system(("rm -f " + Quoted(long_movie) + "; for i in $(seq 1 25); do cat " +
                 Quoted(camera) + " >> " + Quoted(long_movie) + "; done")
                    .c_str());
    for (const char* out : {"memory.mp4", "memory.webm", "memory.webp"}) {
      for (const char* to : {"1000", "5000"}) {
        std::printf("memory of %s over %s frames: %ld KiB at most\n", out, to,
                    PeakKib(Ours(long_movie, (home / out).string(), std::string("--to ") + to)));
        std::fflush(stdout);
      }
    }
    std::filesystem::remove(long_movie);
  }
  return 0;
}
