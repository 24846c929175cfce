#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmora {

// What a camera's answer is, from its content type and the bytes it began
// with. The type is a hint: cameras send frames under none, under
// application/octet-stream and under any multipart type; what decides is a
// JPEG's start among the bytes, or a page where frames should be.
enum class StreamStart {
  kFrames,     // a JPEG begins in the bytes so far
  kPage,       // an HTML or text page, not a camera stream
  kUndecided,  // neither yet: more bytes may tell
};
StreamStart StartOfStream(std::string_view content_type, std::span<const std::uint8_t> first);

// The login a camera asks for in its WWW-Authenticate header, when it is
// one this program cannot answer (Basic, and Digest with MD5 or MD5-sess,
// in any case, it can): the scheme and algorithm, as the person is told.
std::optional<std::string> UnanswerableLogin(std::string_view www_authenticate);

// The name a recording of a camera at `host` gets when it starts at
// `local`: "<host>-YYYY-MM-DD_HH-MM-SS.mjpg", with what a file name should
// not hold in a host (an IPv6 address's colons) made '_'.
std::string RecordingName(std::string_view host, const std::tm& local);

}  // namespace velmora
