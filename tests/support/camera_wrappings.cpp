/*
 * Builds the byte streams that test how a reader copes with the many ways cameras wrap MJPEG
 * frames. Each entry in CameraWrappings pairs a response head with a function that turns one frame
 * and its index into that frame's part of the body. WrappedBody runs that function over a list of
 * frames, such as those from CameraFrames, and joins the parts. When the entry says so, it also
 * cuts the joined bytes into HTTP chunks. Text and Cat turn strings into bytes and join pieces.
 */
#include "camera_wrappings.h"

namespace velmora::testing {
namespace {

std::string Length(std::size_t length) {
  return std::to_string(length);
}

// An empty content type leaves out the Content-Type line, and `more` adds headers before the blank
// line that ends the head.
std::string Head(const std::string& content_type, const std::string& more = "") {
  return "HTTP/1.0 200 OK\r\n" +
         (content_type.empty() ? "" : "Content-Type: " + content_type + "\r\n") + more + "\r\n";
}

}  // namespace

ByteVector Text(const std::string& text) {
  return {text.begin(), text.end()};
}

ByteVector Cat(std::initializer_list<ByteVector> parts) {
  return Join(std::vector<ByteVector>(parts));
}

std::vector<ByteVector> CameraFrames() {
  samplegen::EncodeOptions progressive;
  progressive.progressive = true;
  return {ColourFrame(64, 48, 0), ColourFrame(64, 48, 1, progressive),
          WithThumbnail(ColourFrame(64, 48, 2), GreyFrame(16, 16)), GreyFrame(32, 24, 3)};
}

std::vector<CameraWrapping> CameraWrappings() {
  const std::string multipart = "multipart/x-mixed-replace; boundary=b";
  // Makes a part function from part headers alone: boundary "myboundary", CRLF lines and no
  // Content-Length.
  const auto crlf = [](const std::string& headers) {
    return [headers](const ByteVector& frame, std::size_t) {
      return Cat({Text("--myboundary\r\n" + headers + "\r\n"), frame, Text("\r\n")});
    };
  };
  // Most heads declare boundary "b"; some parts use another one on purpose.
  return {
      {"the boundary with its dashes and a length",
       Head("multipart/x-mixed-replace;boundary=--myboundary"),
       [](const ByteVector& frame, std::size_t) {
         return Cat({Text("--myboundary\r\nContent-Type: image/jpeg\r\nContent-Length: " +
                          Length(frame.size()) + "\r\n\r\n"),
                     frame, Text("\r\n")});
       }},
      {"a quoted boundary and no length",
       Head("multipart/x-mixed-replace; boundary=\"myboundary\""),
       crlf("Content-Type: image/jpeg\r\n")},
      {"a length too large", Head(multipart),
       [](const ByteVector& frame, std::size_t) {
         // 500 bytes more than the frame holds, so a reader that trusts the length runs into the
         // next part.
         return Cat({Text("--b\r\nContent-Length: " + Length(frame.size() + 500) + "\r\n\r\n"),
                     frame, Text("\r\n")});
       }},
      {"a length too small", Head(multipart),
       [](const ByteVector& frame, std::size_t) {
         // Half the real length, so a reader that trusts it would cut the frame in two.
         return Cat({Text("--b\r\nContent-Length: " + Length(frame.size() / 2) + "\r\n\r\n"), frame,
                     Text("\r\n")});
       }},
      {"padded values, headers in any case", Head(multipart),
       [](const ByteVector& frame, std::size_t) {
         return Cat({Text("--b\r\ncontent-type:   image/jpeg\r\nCONTENT-LENGTH:     " +
                          Length(frame.size()) + "\r\n\r\n"),
                     frame, Text("\r\n")});
       }},
      {"LF-only lines", Head(multipart),
       [](const ByteVector& frame, std::size_t) {
         return Cat({Text("--b\nContent-Type: image/jpeg\n\n"), frame, Text("\n")});
       }},
      {"no line ending before the next boundary, in HTTP chunks",
       "HTTP/1.1 200 OK\r\nContent-Type: " + multipart +
           "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n",
       [](const ByteVector& frame, std::size_t) {
         // The next "--b" follows the frame's closing FF D9 with no line ending; the fourth field
         // turns chunking on.
         return Cat({Text("--b\r\n\r\n"), frame});
       },
       true},
      {"extra line endings and part headers", Head(multipart),
       [](const ByteVector& frame, std::size_t index) {
         // Blank lines before the boundary and after the frame, and an extra header that changes
         // with the index.
         return Cat({Text("\r\n\r\n--b\r\nX-Timestamp: " + Length(index) +
                          "\r\nContent-Type: image/jpeg\r\n\r\n"),
                     frame, Text("\r\n\r\n\r\n")});
       }},
      {"a boundary unlike the header's", Head(multipart),
       [](const ByteVector& frame, std::size_t) {
         // The boundary differs from the head's "b", so the reader has to find the frames some
         // other way.
         return Cat({Text("--ThisRandomString\r\nContent-Type: image/jpeg\r\n\r\n"), frame});
       }},
      {"raw JPEGs back to back", Head("image/jpeg"),
       [](const ByteVector& frame, std::size_t) { return frame; }},
      {"raw JPEGs as video/x-mjpeg", Head("video/x-mjpeg"),
       [](const ByteVector& frame, std::size_t) { return frame; }},
      {"raw JPEGs as application/octet-stream", Head("application/octet-stream"),
       [](const ByteVector& frame, std::size_t) { return frame; }},
      {"junk before each start of image, no content type", Head(""),
       [](const ByteVector& frame, std::size_t index) {
         // Index plus 3 zero bytes, then FF FF, come before the frame's FF D8, so frame 0 gets 3
         // zeros and frame 2 gets 5.
         return Cat(
             {Text("--b\r\n\r\n"), ByteVector(index + 3, 0x00), ByteVector{0xFF, 0xFF}, frame});
       }},
      {"parts that are no image between the frames", Head(multipart),
       [](const ByteVector& frame, std::size_t index) {
         // Sound and text, with the bytes that begin a JPEG inside them.
         const ByteVector sound{0x12, 0xFF, 0xD8, 0x00, 0x7F, 0xFF, 0xD8, 0xFF, 0x00, 0xFF, 0xD9};
         // The sound part holds FF D8 and FF D9, so a reader that looks for a start of image
         // inside a non-image part would find a false frame.
         return Cat({Text("--b\r\nContent-Type: audio/basic\r\n\r\n"), sound,
                     Text("\r\n--b\r\nContent-Type: text/plain\r\n\r\nframe " + Length(index) +
                          "\r\n--b\r\nContent-Type: image/jpeg\r\n\r\n"),
                     frame});
       }},
      {"no boundary before the first part", Head(multipart),
       [](const ByteVector& frame, std::size_t index) {
         // Only the first part has headers with no boundary in front of them; each later part
         // starts with CRLF and the boundary.
         return index == 0 ? Cat({Text("Content-Type: image/jpeg\r\n\r\n"), frame})
                           : Cat({Text("\r\n--b\r\nContent-Type: image/jpeg\r\n\r\n"), frame});
       }},
  };
}

ByteVector WrappedBody(const CameraWrapping& wrapping, const std::vector<ByteVector>& frames) {
  ByteVector body;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const ByteVector part = wrapping.part(frames[i], i);
    if (wrapping.chunked) {
      // Chunks that cut the parts anywhere, as a camera's writes do.
      for (std::size_t at = 0; at < part.size(); at += 700) {
        const std::size_t n = std::min<std::size_t>(700, part.size() - at);
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", n);
        const ByteVector chunk =
            Cat({Text(size),
                 ByteVector(part.begin() + static_cast<std::ptrdiff_t>(at),
                            part.begin() + static_cast<std::ptrdiff_t>(at + n)),
                 Text("\r\n")});
        body.insert(body.end(), chunk.begin(), chunk.end());
      }
    } else {
      body.insert(body.end(), part.begin(), part.end());
    }
  }
  // One zero-size chunk ends the chunked body, after all the parts.
  if (wrapping.chunked) {
    const ByteVector last = Text("0\r\n\r\n");
    body.insert(body.end(), last.begin(), last.end());
  }
  return body;
}

}  // namespace velmora::testing
