#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "movie/frame_scanner.h"
#include "platform/seekable_stream.h"

namespace velmora {

// The bytes of one frame on their way to the decoder: a view into the
// window they were cut from, whose buffer they keep.
class FrameStream {
 public:
  FrameStream() = default;
  FrameStream(WindowBuffer buffer, Bytes bytes) : buffer_(std::move(buffer)), bytes_(bytes) {}
  // `stored`: the frame as the movie stores it, where that is more than
  // the bytes handed to the decoder (its end marker's D9).
  FrameStream(WindowBuffer buffer, Bytes bytes, Bytes stored)
      : buffer_(std::move(buffer)), bytes_(bytes), stored_(stored) {}

  Bytes bytes() const { return bytes_; }
  Bytes stored_bytes() const { return stored_.empty() ? bytes_ : stored_; }
  const std::uint8_t* data() const { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  auto begin() const { return bytes_.begin(); }
  auto end() const { return bytes_.end(); }
  const WindowBuffer& buffer() const { return buffer_; }

  friend bool operator==(const FrameStream& frame, const std::vector<std::uint8_t>& bytes) {
    return std::equal(frame.begin(), frame.end(), bytes.begin(), bytes.end());
  }

 private:
  WindowBuffer buffer_;
  Bytes bytes_;
  Bytes stored_;
};

// The open movie. There is one per player; every command reads and moves it.
struct MovieState {
  std::string MovieFileName;  // as chosen or typed, not made absolute
  std::unique_ptr<SeekableStream> MovieStream;
  std::int64_t CurrentPos = 0;  // where the next forward step reads
  std::int64_t MovieSize = 0;
  WindowPool windows;                         // every command reads into these
  std::int64_t window_size = ScanWindowSize;  // of every window a command reads
};

// Opens `file_name` read-only as the movie stream and takes its size.
// Throws std::runtime_error with "Cannot open file "<full path>". <reason>".
void OpenMovieStream(MovieState& movie, const std::string& file_name);

// CurrentPos / MovieSize as a whole percentage, halves to even. An empty
// movie has made no progress.
std::int64_t ProgressPercent(std::int64_t current_pos, std::int64_t movie_size);

}  // namespace velmora
