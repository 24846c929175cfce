#include "export/export_kinds.h"

#include <filesystem>

#include "export/jpeg_files_sink.h"

namespace velmora {
namespace {

std::unique_ptr<FrameSink> MakeAviSink(const SinkRequest& request) {
  return std::make_unique<AviSink>(request.place, request.avi, request.chooser);
}

std::unique_ptr<FrameSink> MakeJpegFilesSink(const SinkRequest& request) {
  const FilesPlace place = FilesPlaceOf(request.place);
  return std::make_unique<JpegFilesSink>(place.folder, place.name, request.replace_existing);
}

std::optional<std::string> FirstJpegFile(const std::string& place) {
  const FilesPlace files = FilesPlaceOf(place);
  return JpegFilesSink::FirstExisting(files.folder, files.name);
}

constexpr ExportKind kKinds[] = {
    {"avi", "export", "Export file as .AVI", "AVI", "Movie Files (*.avi) (*.avi)", "avi",
     "The AVI Export %1 is complete.", false, "Error during Write to AVI File.", "frames", nullptr,
     &MakeAviSink},
    {"jpeg-files", "export-frames", "Export frames as JPEG files...", "JPEG files",
     "JPEG Image Files (*.jpg) (*.jpg)", "jpg", "The JPEG files export up to %1 is complete.", true,
     "Error during Write to a JPEG file.", "files", &FirstJpegFile, &MakeJpegFilesSink},
};

}  // namespace

std::span<const ExportKind> ExportKinds() {
  return kKinds;
}

const ExportKind& FindExportKind(std::string_view key) {
  for (const ExportKind& kind : kKinds) {
    if (kind.key == key) return kind;
  }
  return kKinds[0];
}

FilesPlace FilesPlaceOf(const std::string& place) {
  const std::filesystem::path path(place);
  return {path.has_parent_path() ? path.parent_path().string() : std::string("."),
          (path.extension() == ".jpg" ? path.stem() : path.filename()).string()};
}

}  // namespace velmora
