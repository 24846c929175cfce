// How long a live camera's frame takes from its last byte sent to its
// pixels on screen, for this program and, on the same stream, for other
// players, under a real X server:
//   xvfb-run -a -s "-screen 0 3840x2400x24" build/normal/bin/camera_latency
//       [--size 640x480] [--rate 30] [--seconds 60] [viewer...]
// A viewer is velmorascope (the default), ffplay or mpv; each watches a
// camera of the bench's own on 127.0.0.1 in turn. Each frame carries its
// number as stripes across its middle; the bench reads one row of the
// viewer's window from the X server, a few thousand times a second, and
// notes when each number first shows. Prints, per viewer, the frames sent
// and seen and the latency's median, 90th and 99th percentile and worst,
// and its drift: the median of the last quarter of the run less that of
// the first.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "jpeg_encoder.h"
#include "loopback_server.h"
#include "test_pattern.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBits = 16;
constexpr int kStripes = kBits + 2;  // a red one at each end

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Frame `index`: the test pattern, with its number as green (1) and blue
// (0) stripes between two red ones across the middle fifth.
std::vector<std::uint8_t> Frame(int width, int height, int index) {
  using namespace velmora::samplegen;
  RgbImage image = TestPatternFrame(width, height, index, false);
  for (int y = height * 2 / 5; y < height * 3 / 5; ++y) {
    for (int x = 0; x < width; ++x) {
      const int stripe = x * kStripes / width;
      std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * width + x) * 3];
      const bool red = stripe == 0 || stripe == kStripes - 1;
      const bool one = !red && ((index >> (kBits - stripe)) & 1) != 0;
      p[0] = red ? 255 : 0;
      p[1] = !red && one ? 255 : 0;
      p[2] = !red && !one ? 255 : 0;
    }
  }
  return EncodeJpeg(image);
}

// A multipart camera on 127.0.0.1: frame k goes out at k intervals after
// the start, to every viewer connected; the time its last byte went out is
// kept for each number.
class Camera {
 public:
  Camera(std::vector<std::vector<std::uint8_t>> frames, int rate)
      : frames_(std::move(frames)),
        interval_(std::chrono::microseconds(1000000 / rate)),
        start_(Clock::now()),
        server_([this](int connection, const std::string&) { Stream(connection); }) {}

  std::string Url() const {
    return "http://127.0.0.1:" + std::to_string(server_.port()) + "/cam.mjpg";
  }
  std::optional<Clock::time_point> SentAt(int number) {
    const std::lock_guard lock(mutex_);
    const auto found = sent_.find(number);
    if (found == sent_.end()) return std::nullopt;
    return found->second;
  }
  int Sent() {
    const std::lock_guard lock(mutex_);
    return static_cast<int>(sent_.size());
  }
  void Forget() {
    const std::lock_guard lock(mutex_);
    sent_.clear();
  }

 private:
  using Server = velmora::testing::LoopbackServer;

  void Stream(int connection) {
    bool open =
        Server::Send(connection,
                     "HTTP/1.0 200 OK\r\nContent-Type: multipart/x-mixed-replace;boundary=frame\r\n"
                     "Cache-Control: no-cache\r\n\r\n");
    auto next = start_ + ((Clock::now() - start_) / interval_ + 1) * interval_;
    while (open && !server_.closing()) {
      std::this_thread::sleep_until(next);
      const auto k = static_cast<int>((next - start_) / interval_);
      // The number a frame shows is its place in the cycle of frames made.
      const int shown = k % static_cast<int>(frames_.size());
      const auto& frame = frames_[static_cast<std::size_t>(shown)];
      open = Server::Send(connection, "--frame\r\nContent-Type: image/jpeg\r\nContent-Length: " +
                                          std::to_string(frame.size()) + "\r\n\r\n") &&
             Server::Send(connection, std::string(frame.begin(), frame.end()));
      const Clock::time_point sent = Clock::now();
      open = open && Server::Send(connection, "\r\n");
      {
        const std::lock_guard lock(mutex_);
        sent_[shown] = sent;
      }
      next += interval_;
    }
  }

  std::vector<std::vector<std::uint8_t>> frames_;
  Clock::duration interval_;
  Clock::time_point start_;
  std::mutex mutex_;
  std::map<int, Clock::time_point> sent_;
  Server server_;  // last: its answers use everything above
};

struct Target {
  Window id = 0;
  int width = 0;
  int height = 0;
};

// The largest window on the screen: the viewer's, as nothing else runs.
Target ViewerWindow(Display* display) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  Target best;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
    return best;
  }
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, children[i], &attributes) == 0 ||
        attributes.map_state != IsViewable || attributes.width < 100) {
      continue;
    }
    if (attributes.width * attributes.height > best.width * best.height) {
      best = {children[i], attributes.width, attributes.height};
    }
  }
  if (children != nullptr) XFree(children);
  return best;
}

// The number a row of the window shows, read between its red ends.
std::optional<int> NumberInRow(XImage* row, int width) {
  const auto red = [row](int x) {
    const unsigned long pixel = XGetPixel(row, x, 0);
    return ((pixel >> 16) & 0xFF) > 180 && ((pixel >> 8) & 0xFF) < 80 && (pixel & 0xFF) < 80;
  };
  int first = 0;
  while (first < width && !red(first)) ++first;
  int last = width - 1;
  while (last > first && !red(last)) --last;
  const double stripe = static_cast<double>(last - first + 1) / kStripes;
  if (stripe < 3) return std::nullopt;
  int number = 0;
  for (int bit = 1; bit <= kBits; ++bit) {
    const auto x = static_cast<int>(first + (bit + 0.5) * stripe);
    const unsigned long pixel = XGetPixel(row, x, 0);
    const int green = static_cast<int>((pixel >> 8) & 0xFF);
    const int blue = static_cast<int>(pixel & 0xFF);
    if (std::abs(green - blue) < 80) return std::nullopt;  // between two frames' stripes
    number = number * 2 + (green > blue ? 1 : 0);
  }
  return number;
}

pid_t Spawn(const std::vector<std::string>& command, const std::vector<std::string>& extra_env) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) env.emplace_back(*entry);
  env.insert(env.end(), extra_env.begin(), extra_env.end());
  std::vector<char*> argv;
  for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(p * values.size()))];
}

struct Measured {
  int sent = 0;
  std::vector<double> latencies;  // in the order the frames were seen
};

Measured Watch(Display* display, Camera& camera, double seconds) {
  Measured measured;
  std::map<int, bool> seen;
  std::optional<int> last;
  const Clock::time_point end =
      Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
  camera.Forget();
  Target window;
  Clock::time_point looked = Clock::now() - std::chrono::seconds(1);
  while (Clock::now() < end) {
    if (Clock::now() - looked > std::chrono::milliseconds(500)) {
      window = ViewerWindow(display);
      looked = Clock::now();
    }
    if (window.id == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    const int width = window.width;
    const int y = window.height * 45 / 100;
    XImage* row =
        XGetImage(display, window.id, 0, y, static_cast<unsigned>(width), 1, AllPlanes, ZPixmap);
    const Clock::time_point now = Clock::now();
    if (row == nullptr) continue;
    const std::optional<int> number = NumberInRow(row, width);
    XDestroyImage(row);
    if (number && number != last && !seen[*number]) {
      seen[*number] = true;
      last = number;
      if (const std::optional<Clock::time_point> sent = camera.SentAt(*number)) {
        measured.latencies.push_back(Ms(now - *sent));
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  measured.sent = camera.Sent();
  return measured;
}

}  // namespace

int main(int argc, char** argv) {
  int width = 640;
  int height = 480;
  int rate = 30;
  double seconds = 60;
  std::vector<std::string> viewers;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--size" && i + 1 < argc) {
      std::sscanf(argv[++i], "%dx%d", &width, &height);
    } else if (arg == "--rate" && i + 1 < argc) {
      rate = std::atoi(argv[++i]);
    } else if (arg == "--seconds" && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else {
      viewers.push_back(arg);
    }
  }
  if (viewers.empty()) viewers.push_back("velmorascope");
  Display* display = XOpenDisplay(nullptr);
  // A window that moves or resizes between two looks refuses a read: the
  // next look finds it again.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  if (display == nullptr) {
    std::fputs("camera_latency: no X display; run it under xvfb-run\n", stderr);
    return 1;
  }
  const int cycle = std::min(1 << kBits, static_cast<int>(rate * (seconds + 20)));
  std::fprintf(stderr, "making %d frames of %dx%d...\n", cycle, width, height);
  std::vector<std::vector<std::uint8_t>> frames;
  std::size_t bytes = 0;
  for (int k = 0; k < cycle; ++k) {
    frames.push_back(Frame(width, height, k));
    bytes += frames.back().size();
  }
  std::printf("camera: %dx%d at %d frames/s, %zu bytes a frame on average, %.0f s a viewer\n",
              width, height, rate, bytes / frames.size(), seconds);
  std::printf("%-13s %6s %6s %8s %8s %8s %8s %8s\n", "viewer", "sent", "seen", "p50 ms", "p90 ms",
              "p99 ms", "max ms", "drift ms");
  for (const std::string& viewer : viewers) {
    Camera camera(frames, rate);
    // A home of its own, with a settings file: no first-run offer.
    char home_template[] = "/tmp/camera_latency.XXXXXX";
    const std::string home_path = ::mkdtemp(home_template);
    std::filesystem::create_directories(home_path + "/Ostrevane/Settings");
    std::fclose(std::fopen((home_path + "/Ostrevane/Settings/Velmorascope.ini").c_str(), "w"));
    std::vector<std::string> command;
    if (viewer == "ffplay") {
      command = {"ffplay", "-fflags", "nobuffer", "-an", "-loglevel", "error", camera.Url()};
    } else if (viewer == "mpv") {
      command = {"mpv",        "--profile=low-latency", "--untimed",
                 "--no-audio", "--no-config",           camera.Url()};
    } else {
      command = {viewer == "velmorascope" ? VELMORA_PROGRAM : viewer, camera.Url()};
    }
    const pid_t pid = Spawn(command, {"XDG_CONFIG_HOME=" + home_path, "XDG_CACHE_HOME=" + home_path,
                                      "XDG_DATA_HOME=" + home_path});
    if (pid == 0) {
      std::printf("%-13s not found\n", viewer.c_str());
      continue;
    }
    Watch(display, camera, 5);  // warming up
    const Measured measured = Watch(display, camera, seconds);
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    std::filesystem::remove_all(home_path);
    const std::vector<double>& all = measured.latencies;
    const std::size_t quarter = all.size() / 4;
    const double drift =
        quarter == 0
            ? 0
            : Percentile({all.end() - static_cast<std::ptrdiff_t>(quarter), all.end()}, 0.5) -
                  Percentile({all.begin(), all.begin() + static_cast<std::ptrdiff_t>(quarter)},
                             0.5);
    std::printf("%-13s %6d %6zu %8.1f %8.1f %8.1f %8.1f %8.1f\n", viewer.c_str(), measured.sent,
                all.size(), Percentile(all, 0.5), Percentile(all, 0.9), Percentile(all, 0.99),
                all.empty() ? 0 : *std::max_element(all.begin(), all.end()), drift);
    std::fflush(stdout);
  }
  XCloseDisplay(display);
  return 0;
}
