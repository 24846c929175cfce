/*
 * Pure checks that classify a response's first bytes as frames or a page, name a login challenge
 * the program cannot answer, and build a recording's file name from a host and a local time.
 */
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
  // Looks for FF D8 FF anywhere in the bytes, not only at the front, since part headers may come
  // first.
  for (std::size_t i = 0; i + 2 < bytes.size(); ++i) {
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xD8 && bytes[i + 2] == 0xFF) return true;
  }
  return false;
}

}  // namespace

StreamStart StartOfStream(std::string_view content_type, std::span<const std::uint8_t> first) {
  // A JPEG start wins over any content type.
  if (HoldsJpegStart(first)) return StreamStart::kFrames;
  const std::string type = Lower(content_type.substr(0, content_type.find(';')));
  if (type.find("text/") != std::string::npos) return StreamStart::kPage;
  const auto text =
      std::find_if(first.begin(), first.end(), [](std::uint8_t c) { return std::isspace(c) == 0; });
  // A first non-space '<' is taken as markup.
  if (text != first.end() && *text == '<') return StreamStart::kPage;
  return StreamStart::kUndecided;
}

std::optional<std::string> UnanswerableLogin(std::string_view www_authenticate) {
  const std::string header = Lower(www_authenticate);
  const std::size_t start = header.find_first_not_of(" \t");
  if (start == std::string::npos) return std::nullopt;
  // Only the first scheme is read, and when no separator follows it, the scheme runs to the
  // header's end.
  const std::string scheme = header.substr(start, header.find_first_of(" \t,", start) - start);
  if (scheme == "basic") return std::nullopt;
  // Any other scheme is returned as the header spelled it.
  if (scheme != "digest") return std::string(www_authenticate.substr(start, scheme.size()));
  const std::size_t at = header.find("algorithm=");
  // Digest without an algorithm means MD5.
  if (at == std::string::npos) return std::nullopt;
  std::string algorithm = header.substr(at + 10, header.find_first_of(", \t", at + 10) - at - 10);
  algorithm.erase(std::remove(algorithm.begin(), algorithm.end(), '"'), algorithm.end());
  if (algorithm == "md5" || algorithm == "md5-sess") return std::nullopt;
  // Positions found in the lowered header hold in the original, since Lower keeps the length. The
  // two extra characters cover quotes, and a trailing separator is cut: algorithm=SHA-256,
  // qop=auth gives SHA-256.
  std::string named(www_authenticate.substr(at + 10, algorithm.size() + 2));
  named.erase(std::remove(named.begin(), named.end(), '"'), named.end());
  named = named.substr(0, named.find_first_of(", \t"));
  return "Digest algorithm=" + named;
}

std::string RecordingName(std::string_view host, const std::tm& local) {
  std::string name;
  for (const char c : host) {
    name += std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-' ? c : '_';
  }
  // Each character other than letters, digits, '.' and '-' has become '_'.
  if (name.empty()) name = "camera";
  char when[96];
  std::snprintf(when, sizeof when, "-%04d-%02d-%02d_%02d-%02d-%02d.mjpg", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return name + when;
}

}  // namespace velmora
