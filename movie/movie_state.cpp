/*
 * Opens the movie file into the shared movie state and turns a position into a whole percentage of
 * the movie's size.
 */
#include "movie/movie_state.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/file_messages.h"
#include "platform/read_only_file.h"

namespace velmora {

void OpenMovieStream(MovieState& movie, const std::string& file_name) {
  try {
    movie.MovieStream = OpenReadOnlyFile(file_name);
  } catch (const FileOpenError& e) {
    throw std::runtime_error(CannotFileMessage(FileAction::kOpen, file_name, e.error_number()));
  }
  movie.MovieSize = movie.MovieStream->Size();
}

std::int64_t ProgressPercent(std::int64_t current_pos, std::int64_t movie_size) {
  if (movie_size <= 0) return 0;
  const double percent =
      std::nearbyint(static_cast<double>(current_pos) / static_cast<double>(movie_size) * 100.0);
  // Clamping to the int32 range keeps the cast from overflowing when a position lies far past a
  // tiny size; e.g. 5 of 1000 gives 0.5, rounded to 0.
  constexpr double kLimit = static_cast<double>(std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int64_t>(std::clamp(percent, -kLimit, kLimit));
}

}  // namespace velmora
