#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmora::testing {

// Runs a command and gives what it printed, or nothing when it failed.
inline std::optional<std::string> Output(const std::string& command) {
  std::FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string out;
  char buffer[65536];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  return ::pclose(pipe) == 0 ? std::optional<std::string>(out) : std::nullopt;
}

inline std::string Quoted(const std::string& path) {
  std::string out = "'";
  for (char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// What ffprobe, a reader nobody here wrote, sees in the first video stream:
// "codec_name", "codec_tag_string", "width", "height", "r_frame_rate",
// "pix_fmt", "nb_read_frames"; nothing when it cannot read the file.
inline std::optional<std::map<std::string, std::string>> Probe(const std::string& path) {
  const auto text = Output(
      "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
      "stream=codec_name,codec_tag_string,width,height,r_frame_rate,pix_fmt,nb_read_frames "
      "-of default=noprint_wrappers=1 " +
      Quoted(path));
  if (!text) return std::nullopt;
  std::map<std::string, std::string> fields;
  std::size_t start = 0;
  while (start < text->size()) {
    std::size_t end = text->find('\n', start);
    if (end == std::string::npos) end = text->size();
    const std::string line = text->substr(start, end - start);
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
    start = end + 1;
  }
  return fields;
}

// The frames ffprobe read; it says "N/A" for none.
inline int FramesRead(const std::map<std::string, std::string>& probed) {
  const auto it = probed.find("nb_read_frames");
  if (it == probed.end() || it->second == "N/A") return 0;
  return std::stoi(it->second);
}

// Every frame of the file as ffmpeg decodes it, top-down, in `pix_fmt`.
inline std::optional<std::vector<std::uint8_t>> DecodedFrames(const std::string& path,
                                                              const std::string& pix_fmt) {
  const auto text =
      Output("ffmpeg -v error -i " + Quoted(path) + " -f rawvideo -pix_fmt " + pix_fmt + " -");
  if (!text) return std::nullopt;
  return std::vector<std::uint8_t>(text->begin(), text->end());
}

}  // namespace velmora::testing
