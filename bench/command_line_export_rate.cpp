// The command line's export beside ffmpeg's, as a terminal user runs each:
//   command_line_export_rate [rounds] [codec]
// For each sample movie and codec, in paired rounds, the wall time of
//   velmorascope --export OUT --codec C MOVIE
//   ffmpeg -f mjpeg -i MOVIE -c:v <the same codec> OUT.avi
// and the median ratio of their rates (above 1: ours is faster). Then the
// largest memory our export takes over 1,000 and over 5,000 frames.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "command_timing.h"

namespace {

struct Codec {
  const char* ours;
  const char* ffmpeg;
};

// The same codec on both sides: MS-MPEG-4 v2 at the quantiser our quality
// 75 maps to, Cinepak as each runs it by default.
const Codec kCodecs[] = {
    {"raw", "-c:v rawvideo -pix_fmt bgr24"},
    {"msvideo1", "-c:v msvideo1"},
    {"cinepak", "-c:v cinepak"},
    {"msmpeg4v2", "-c:v msmpeg4v2 -q:v 9 -g 15"},
};

std::string Ours(const std::string& movie, const std::string& codec, const std::string& out,
                 const char* extra = "") {
  return "env -u DISPLAY '" VELMORA_PROGRAM "' --export '" + out + "' --overwrite --codec " +
         codec + " " + extra + " '" + movie + "' 2>/dev/null";
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  const std::string only = argc > 2 ? argv[2] : "";
  const velmora::bench::BenchHome bench_home;
  const std::filesystem::path home = bench_home.path().toStdString();
  const std::string out = (home / "cli.avi").string();
  const std::string theirs = (home / "ffmpeg.avi").string();
  for (const char* sample : {"sample.mjpg", "sample-720p.mjpg"}) {
    const std::string movie = std::string(VELMORA_SAMPLE_DIR) + "/" + sample;
    for (const Codec& codec : kCodecs) {
      if (!only.empty() && only != codec.ours) continue;
      std::vector<double> ratios;
      double mine = 0, ffmpeg = 0;
      for (int round = 0; round < rounds; ++round) {
        const double a = velmora::bench::CommandSeconds(Ours(movie, codec.ours, out));
        const double b = velmora::bench::CommandSeconds("ffmpeg -v error -y -f mjpeg -i '" + movie +
                                                        "' " + codec.ffmpeg + " '" + theirs + "'");
        ratios.push_back(b / a);
        mine += a;
        ffmpeg += b;
      }
      std::printf("%-18s %-10s ours %6.2f s  ffmpeg %6.2f s  rate ratio (median) %.2f\n", sample,
                  codec.ours, mine / rounds, ffmpeg / rounds, velmora::bench::Median(ratios));
      std::fflush(stdout);
    }
  }
  // Memory over a long export: the same movie's frames written 1,000 and
  // 5,000 times, through --to on a movie made long by repeating it.
  const std::string camera = std::string(VELMORA_SAMPLE_DIR) + "/sample.mjpg";
  const std::string long_movie = (home / "long.mjpg").string();
  std::system(("rm -f '" + long_movie + "'; for i in $(seq 1 60); do cat '" + camera + "' >> '" +
               long_movie + "'; done")
                  .c_str());
  for (const char* to : {"1000", "5000"}) {
    const std::string extra = std::string("--to ") + to;
    std::printf("memory over %s frames: %ld KiB at most\n", to,
                velmora::bench::PeakKib(Ours(long_movie, "msmpeg4v2", out, extra.c_str())));
  }
  std::filesystem::remove(long_movie);
  return 0;
}
