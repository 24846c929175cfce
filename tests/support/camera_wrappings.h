#pragma once

#include <functional>
#include <string>
#include <vector>

#include "jpeg_fixtures.h"

namespace velmora::testing {

ByteVector Text(const std::string& text);
ByteVector Cat(std::initializer_list<ByteVector> parts);

// The frames a camera encoded: baseline, progressive (several scans), with
// an EXIF thumbnail whose own FF D9 must not end the frame, and grey.
std::vector<ByteVector> CameraFrames();

// Each way cameras in the field wrap their frames: the answer's head, and
// each frame's part of the body.
struct CameraWrapping {
  const char* what;
  std::string head;  // the status line and headers, with the blank line
  std::function<ByteVector(const ByteVector& frame, std::size_t index)> part;
  bool chunked = false;  // the body in HTTP chunks, under the multipart
};
std::vector<CameraWrapping> CameraWrappings();

// The body of a wrapping for `frames`, chunked when it says so.
ByteVector WrappedBody(const CameraWrapping& wrapping, const std::vector<ByteVector>& frames);

}  // namespace velmora::testing
