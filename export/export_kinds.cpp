/*
 * Holds the table of export kinds: each row pairs its menu, dialog and message texts with a
 * factory that builds its sink from a SinkRequest. AVI, the numbered JPEG files, and MP4, WebM and
 * WebP are built through VideoSink, which is templated on the container. Lookup helpers resolve a
 * kind by key, list its video codecs through VideoCodecNamed, and report a missing encoder.
 * FilesPlaceOf splits a chosen name into the folder and the base name that the JPEG set is
 * numbered after.
 */
#include "export/export_kinds.h"

#include <filesystem>

#include "export/jpeg_files_sink.h"

namespace velmora {
namespace {

std::unique_ptr<FrameSink> MakeAviSink(const SinkRequest& request) {
  AviSinkOptions options;
  options.ask_for_codec = request.ask_for_codec;
  // The rate travels as a rational pair, split into the AVI options' rate and scale.
  options.frames_per_second = request.rate.rate;
  options.frame_scale = request.rate.scale;
  options.place_empty_file = request.place_empty_file;
  options.place_failed_file = request.place_failed_file;
  return std::make_unique<AviSink>(request.place, options, request.chooser);
}

std::unique_ptr<FrameSink> MakeJpegFilesSink(const SinkRequest& request) {
  // For example, "/tmp/shot.jpg" gives folder "/tmp" and name "shot".
  const FilesPlace place = FilesPlaceOf(request.place);
  return std::make_unique<JpegFilesSink>(place.folder, place.name, request.replace_existing);
}

// There is one instantiation per container, so each fits the table's plain function pointer.
template <VideoContainer container>
std::unique_ptr<FrameSink> MakeVideoSink(const SinkRequest& request) {
  return std::make_unique<VideoSink>(
      request.place, VideoSinkOptions{container, request.video, request.rate,
                                      request.place_empty_file, request.place_failed_file});
}

// This is the JPEG row's existing-set check; a value here makes Export ask before replacing the
// set.
std::optional<std::string> FirstJpegFile(const std::string& place) {
  const FilesPlace files = FilesPlaceOf(place);
  return JpegFilesSink::FirstExisting(files.folder, files.name);
}

constexpr std::string_view kAviCodecs[] = {"raw", "msvideo1", "cinepak", "msmpeg4v2"};
constexpr std::string_view kMp4Codecs[] = {"h264", "av1"};
constexpr std::string_view kWebmCodecs[] = {"vp9", "av1"};
constexpr std::string_view kWebpCodecs[] = {"webp"};

// The first row is the default, both for Export() and for an unknown key. Only the JPEG row has an
// existing-set check, names its last file on completion, has no codec words, and is not chosen by
// extension.
constexpr ExportKind kKinds[] = {
    {"avi", "Export file as .AVI", "AVI", "Movie Files (*.avi) (*.avi)", "avi",
     "The AVI Export %1 is complete.", false, "Error during Write to AVI File.", "frames", nullptr,
     &MakeAviSink, kAviCodecs, true},
    {"jpeg-files",
     "Export frames as JPEG files...",
     "JPEG files",
     "JPEG Image Files (*.jpg) (*.jpg)",
     "jpg",
     "The JPEG files export up to %1 is complete.",
     true,
     "Error during Write to a JPEG file.",
     "files",
     &FirstJpegFile,
     &MakeJpegFilesSink,
     {},
     false},
    {"mp4", "Export as MP4...", "MP4", "MP4 Video Files (*.mp4) (*.mp4)", "mp4",
     "The MP4 export %1 is complete.", false, "Error during Write to the MP4 file.", "frames",
     nullptr, &MakeVideoSink<VideoContainer::kMp4>, kMp4Codecs, true},
    {"webm", "Export as WebM...", "WebM", "WebM Video Files (*.webm) (*.webm)", "webm",
     "The WebM export %1 is complete.", false, "Error during Write to the WebM file.", "frames",
     nullptr, &MakeVideoSink<VideoContainer::kWebm>, kWebmCodecs, true},
    {"webp", "Export as animated WebP...", "WebP", "Animated WebP Files (*.webp) (*.webp)", "webp",
     "The WebP export %1 is complete.", false, "Error during Write to the WebP file.", "frames",
     nullptr, &MakeVideoSink<VideoContainer::kWebp>, kWebpCodecs, true},
};

}  // namespace

std::span<const ExportKind> ExportKinds() {
  return kKinds;
}

const ExportKind& FindExportKind(std::string_view key) {
  for (const ExportKind& kind : kKinds) {
    if (kind.key == key) return kind;
  }
  // A key that matches no row falls back to AVI rather than failing.
  return kKinds[0];
}

std::vector<VideoCodec> KindVideoCodecs(const ExportKind& kind) {
  std::vector<VideoCodec> codecs;
  for (const std::string_view word : kind.codec_words) {
    // Words that VideoCodecNamed does not know are dropped, and the table's order is kept.
    if (const std::optional<VideoCodec> codec = VideoCodecNamed(word)) codecs.push_back(*codec);
  }
  return codecs;
}

bool IsVideoKind(const ExportKind& kind) {
  // The list is rebuilt on each call; a kind counts as video when any word resolves.
  return !KindVideoCodecs(kind).empty();
}

std::string KindUnavailable(const ExportKind& kind) {
  const std::vector<VideoCodec> codecs = KindVideoCodecs(kind);
  std::string missing;
  for (const VideoCodec codec : codecs) {
    // One codec with its encoder present is enough to return "". Otherwise every codec is listed,
    // for example "A (a) or B (b)".
    if (VideoEncoderPresent(codec)) return {};
    const VideoCodecInfo& info = VideoCodecOf(codec);
    missing += (missing.empty() ? "" : " or ") + std::string(info.name) + " (" +
               std::string(info.encoder) + ")";
  }
  // A kind with no video codecs, such as the JPEG set, is never reported unavailable.
  return missing.empty() ? std::string() : "this system's FFmpeg has no " + missing + " encoder";
}

FilesPlace FilesPlaceOf(const std::string& place) {
  const std::filesystem::path path(place);
  // A bare "shot.jpg" gives folder "." and name "shot". Only an exact ".jpg" is stripped, so
  // "shot.png" or "shot.JPG" keeps its whole file name.
  return {path.has_parent_path() ? path.parent_path().string() : std::string("."),
          (path.extension() == ".jpg" ? path.stem() : path.filename()).string()};
}

}  // namespace velmora
