#pragma once

#include <cstdint>
#include <ctime>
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

// The name a recording of a camera at `host` gets when it starts at
// `local`: "<host>-YYYY-MM-DD_HH-MM-SS.mjpg", with what a file name should
// not hold in a host (an IPv6 address's colons) made '_'.
std::string RecordingName(std::string_view host, const std::tm& local);

}  // namespace velmora
