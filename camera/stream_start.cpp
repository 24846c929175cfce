#include "camera/stream_start.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace velmora {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool HoldsJpegStart(std::span<const std::uint8_t> bytes) {
  for (std::size_t i = 0; i + 2 < bytes.size(); ++i) {
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xD8 && bytes[i + 2] == 0xFF) return true;
  }
  return false;
}

}  // namespace

StreamStart StartOfStream(std::string_view content_type, std::span<const std::uint8_t> first) {
  if (HoldsJpegStart(first)) return StreamStart::kFrames;
  const std::string type = Lower(content_type.substr(0, content_type.find(';')));
  if (type.find("text/") != std::string::npos) return StreamStart::kPage;
  const auto text =
      std::find_if(first.begin(), first.end(), [](std::uint8_t c) { return std::isspace(c) == 0; });
  if (text != first.end() && *text == '<') return StreamStart::kPage;
  return StreamStart::kUndecided;
}

std::string RecordingName(std::string_view host, const std::tm& local) {
  std::string name;
  for (const char c : host) {
    name += std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-' ? c : '_';
  }
  if (name.empty()) name = "camera";
  char when[96];
  std::snprintf(when, sizeof when, "-%04d-%02d-%02d_%02d-%02d-%02d.mjpg", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return name + when;
}

}  // namespace velmora
