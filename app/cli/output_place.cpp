/*
 * Checks, before any output is made, whether a file or a folder can be written where asked, using
 * stat and access. It returns the path to blame with a message, or nothing when writing may go
 * ahead.
 */
#include "app/cli/output_place.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/whole_file.h"

namespace velmora {
namespace {

// The two usual errors get plain words; any other uses strerror.
std::string Reason(int error) {
  return error == ENOENT    ? "no such folder"
         : error == ENOTDIR ? "not a folder"
                            : std::strerror(error);
}

}  // namespace

std::optional<PlaceProblem> OutputFolderProblem(const std::string& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return PlaceProblem{folder, Reason(errno)};
  if (!S_ISDIR(info.st_mode)) return PlaceProblem{folder, "not a folder"};
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return PlaceProblem{folder, Reason(errno)};
  return std::nullopt;
}

std::optional<PlaceProblem> OutputPlaceProblem(const std::string& out, bool overwrite) {
  const std::filesystem::path path(out);
  // A bare name such as "out.avi" has no parent, so the current folder "." is the one checked.
  const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
  if (std::optional<PlaceProblem> problem = OutputFolderProblem(folder)) return problem;
  if (PlantedLinkOnTheWay(out)) {
    return PlaceProblem{out, "a link another user made in a shared folder; not followed"};
  }
  struct stat info {};
  if (::stat(out.c_str(), &info) != 0) {
    // stat follows links, so a link whose target does not exist yet also counts as new.
    if (errno == ENOENT) return std::nullopt;  // a new file, or a link's new target
    return PlaceProblem{out, std::strerror(errno)};
  }
  if (S_ISDIR(info.st_mode)) return PlaceProblem{out, "is a folder"};
  // An existing file without --overwrite is reported before the regular-file check.
  if (!overwrite) return PlaceProblem{out, "the file exists; --overwrite replaces it"};
  if (!S_ISREG(info.st_mode)) return PlaceProblem{out, "not a regular file"};
  return std::nullopt;
}

}  // namespace velmora
