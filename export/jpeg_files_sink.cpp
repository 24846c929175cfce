/*
 * Writes each frame's own bytes to a numbered file in a folder, numbering from the count of frames
 * written so far plus one. Write counts an empty frame as written without making a file. It
 * refuses a frame when its file already exists and replacing is off, or when the write fails, and
 * records the error number in the report. Files are written with durability deferred, so Finish
 * flushes the folder once at the end. FirstExisting lets a caller find a clashing file before any
 * writing starts.
 */
#include "export/jpeg_files_sink.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "platform/whole_file.h"

namespace velmora {
namespace {

constexpr int kDigits = 6;

// NAME-NNNNNN.jpg, the digits any.
bool IsNumberedFile(const std::string& file, const std::string& name) {
  const std::string prefix = name + "-";
  constexpr std::string_view kSuffix = ".jpg";
  // The length must match exactly: name "clip" gives 5 + 6 + 4 = 15 characters, as in
  // "clip-000001.jpg".
  if (file.size() != prefix.size() + kDigits + kSuffix.size()) return false;
  if (file.compare(0, prefix.size(), prefix) != 0) return false;
  if (file.compare(prefix.size() + kDigits, kSuffix.size(), kSuffix) != 0) return false;
  for (std::size_t i = prefix.size(); i < prefix.size() + kDigits; ++i) {
    if (std::isdigit(static_cast<unsigned char>(file[i])) == 0) return false;
  }
  return true;
}

struct FolderClose {
  void operator()(DIR* folder) const { ::closedir(folder); }
};

}  // namespace

JpegFilesSink::JpegFilesSink(std::string folder, std::string name, bool replace_existing)
    : folder_(std::move(folder)), name_(std::move(name)), replace_existing_(replace_existing) {}

std::optional<std::string> JpegFilesSink::FirstExisting(const std::string& folder,
                                                        const std::string& name) {
  const std::unique_ptr<DIR, FolderClose> listing(::opendir(folder.c_str()));
  if (!listing) return std::nullopt;
  std::optional<std::string> first;
  while (const dirent* entry = ::readdir(listing.get())) {
    const std::string file = entry->d_name;
    // With a fixed digit count, the string comparison picks the lowest number.
    if (IsNumberedFile(file, name) && (!first || file < *first)) first = file;
  }
  if (first) return folder + "/" + *first;
  return std::nullopt;
}

std::string JpegFilesSink::Place(const std::string& folder, const std::string& name, int number) {
  char digits[16];
  // The number is zero-padded to kDigits: 7 becomes "000007".
  std::snprintf(digits, sizeof digits, "%0*d", kDigits, number);
  return folder + "/" + name + "-" + digits + ".jpg";
}

SinkWrite JpegFilesSink::Write(const SinkFrame& frame) {
  // The frame count does not advance, so the next real frame takes the next free number.
  if (frame.bytes.empty()) return SinkWrite::kWritten;  // no frame: nothing of the camera's
  const std::string place = Place(folder_, name_, report_.frames + 1);
  report_.last_place = place;
  struct stat existing {};
  // lstat tests the name itself, so a symbolic link there also counts as existing.
  if (!replace_existing_ && ::lstat(place.c_str(), &existing) == 0) {
    report_.system_error = EEXIST;
    return SinkWrite::kRefused;
  }
  try {
    // A set of files waits for the disk once, at the finish.
    WriteWholeFile(place, frame.bytes, Durability::kLater);
  } catch (const FileWriteError& error) {
    report_.system_error = error.error_number();
    return SinkWrite::kRefused;
  }
  ++report_.frames;
  report_.placed = true;
  return SinkWrite::kWritten;
}

SinkFinish JpegFilesSink::Finish() {
  // If no file was written, there is nothing to flush.
  if (report_.frames == 0) return SinkFinish::kNothingToPlace;
  if (!FlushFolder(folder_)) {
    report_.system_error = errno;
    return SinkFinish::kFailed;
  }
  return SinkFinish::kPlaced;
}

}  // namespace velmora
