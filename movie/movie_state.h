#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/seekable_stream.h"

namespace velmora {

// The bytes of one frame on their way to the decoder.
using FrameStream = std::vector<std::uint8_t>;

// The open movie. There is one per main window; every command reads and
// moves it.
struct MovieState {
  std::string MovieFileName;  // as chosen or typed, not made absolute
  std::unique_ptr<SeekableStream> MovieStream;
  std::int64_t CurrentPos = 0;  // where the next forward step reads
  std::int64_t MovieSize = 0;
};

// Opens `file_name` read-only as the movie stream and takes its size.
// Throws std::runtime_error with "Cannot open file "<full path>". <reason>".
void OpenMovieStream(MovieState& movie, const std::string& file_name);

// CurrentPos / MovieSize as a whole percentage, halves to even. An empty
// movie has made no progress.
std::int64_t ProgressPercent(std::int64_t current_pos, std::int64_t movie_size);

}  // namespace velmora
