/*
 * Turns fuzz bytes into an argument list, parses it and checks that the result is consistent for
 * its mode. For exports, it also resolves the requested range end against a movie size and first
 * frame drawn from the input's trailing bytes, then checks the outcome.
 */
#include "fuzz_cli_targets.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/cli/command_line.h"
#include "app/cli/range_end.h"
#include "export/export_kinds.h"

namespace velmora::fuzz {
namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

// Exactly one of frame and percent must be set.
void RequireWithin(const std::optional<RangePoint>& point) {
  if (!point) return;
  Require(point->frame.has_value() != point->percent.has_value());
  if (point->frame) Require(*point->frame >= 0);
  if (point->percent)
    Require(std::isfinite(*point->percent) && *point->percent >= 0 && *point->percent <= 100);
}

}  // namespace

void CommandLine(const std::uint8_t* data, std::size_t size) {
  // The last 16 bytes, when there are that many, place the range.
  std::int64_t numbers[2] = {0, 0};
  // Those bytes are then cut from the argument text. Example: a 20-byte input leaves 4 bytes of
  // arguments.
  if (size >= 16) {
    std::memcpy(numbers, data + size - 16, 16);
    size -= 16;
  }
  QStringList arguments{"velmorascope"};
  QByteArray argument;
  // Each NUL ends an argument, so adjacent NULs give empty ones. Collection stops at 32 arguments,
  // the program name included.
  for (std::size_t i = 0; i < size && arguments.size() < 32; ++i) {
    if (data[i] == 0) {
      arguments << QString::fromLocal8Bit(argument);
      argument.clear();
    } else {
      argument += static_cast<char>(data[i]);
    }
  }
  // A last argument with no NUL after it is still kept.
  if (!argument.isEmpty()) arguments << QString::fromLocal8Bit(argument);

  const Invocation invocation = ParseCommandLine(arguments);
  switch (invocation.mode) {
    case Invocation::Mode::kUsageError:
    case Invocation::Mode::kHelp:
    case Invocation::Mode::kVersion:
      // These modes only promise text to print.
      Require(!invocation.text.isEmpty());
      return;
    case Invocation::Mode::kListCodecs:
      return;
    case Invocation::Mode::kRecord: {
      // One camera, an http(s) address, into a file; limits that end.
      Require(invocation.movies.isEmpty() && !invocation.output.isEmpty());
      const QString scheme = invocation.camera.section(':', 0, 0).toLower();
      Require(scheme == "http" || scheme == "https");
      Require(!invocation.frame_limit || *invocation.frame_limit >= 1);
      Require(!invocation.duration || *invocation.duration > 0);
      Require(invocation.timeout > 0 && invocation.reconnect_for >= 0);
      return;
    }
    case Invocation::Mode::kWindow:
      Require(invocation.movies.size() <= 1);
      return;
    case Invocation::Mode::kThumbnail:
      Require(invocation.movies.size() == 1 && !invocation.output.isEmpty());
      Require(invocation.thumbnail_size >= 1 && invocation.thumbnail_size <= 4096);
      return;
    case Invocation::Mode::kExport:
      break;
  }
  // Only exports get here; every other mode has returned.
  Require(!invocation.movies.isEmpty());
  // One place: a file, a folder of files, or a folder of numbered frames.
  Require(int{!invocation.output.isEmpty()} + int{!invocation.output_folder.isEmpty()} +
              int{!invocation.frames_folder.isEmpty()} ==
          1);
  // The kind follows the place, and its codec is one it takes.
  const ExportKind& kind = FindExportKind(invocation.kind);
  Require(kind.key == invocation.kind);
  // The numbered-frames folder and the jpeg-files kind imply each other.
  Require((kind.key == "jpeg-files") == !invocation.frames_folder.isEmpty());
  if (kind.key == "avi") Require(invocation.codec != 0);
  if (IsVideoKind(kind)) {
    const std::vector<VideoCodec> codecs = KindVideoCodecs(kind);
    Require(std::find(codecs.begin(), codecs.end(), invocation.video_codec) != codecs.end());
  }
  Require(invocation.quality >= 0 && invocation.quality <= 100);
  const FrameRate rate = invocation.frame_rate;
  Require(rate.rate > 0 && rate.scale > 0);
  // Example: 30000 over 1001 is about 29.97. The bounds leave a little slack around 1 and 240 for
  // rounding.
  const double fps = static_cast<double>(rate.rate) / rate.scale;
  Require(fps >= 0.999 && fps <= 240.001);
  RequireWithin(invocation.from);
  RequireWithin(invocation.to);

  // INT64_MIN has no positive absolute value, so it becomes 0 instead of overflowing std::abs.
  const std::int64_t movie_size = numbers[0] == INT64_MIN ? 0 : std::abs(numbers[0]);
  const std::int64_t first_start = movie_size > 0 ? std::abs(numbers[1] % movie_size) : 0;
  // Masking keeps the first index within 0 to 1048575, even for a negative number.
  const int first_index = static_cast<int>(numbers[1] & 0xFFFFF);
  const RangeEnd end = ResolveRangeEnd(invocation.to, first_index, first_start, movie_size);
  // A frame count, where zero means empty; else a byte offset within the movie, empty when not
  // past the start; else no end at all, never empty.
  if (end.frame_limit) {
    Require(*end.frame_limit >= 0);
    Require(end.empty == (*end.frame_limit == 0));
  } else if (invocation.to) {
    Require(end.end_offset >= 0 && end.end_offset <= movie_size);
    Require(end.empty == (first_start >= end.end_offset));
  } else {
    Require(!end.empty && end.end_offset == kNoEnd);
  }
  if (invocation.from && invocation.from->percent) {
    // A percentage start must also map inside the movie.
    const std::int64_t from = OffsetAt(*invocation.from->percent, movie_size);
    Require(from >= 0 && from <= movie_size);
  }
}

}  // namespace velmora::fuzz
