#include "platform/posix/file_places.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>

namespace velmora {

std::optional<std::string> FollowLinks(const std::string& path) {
  std::filesystem::path place = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat info {};
    if (::lstat(place.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return place.string();
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(place.c_str(), target.data(), target.size());
    if (length < 0) return place.string();
    target.resize(static_cast<std::size_t>(length));
    place = place.parent_path() / target;
  }
  errno = ELOOP;
  return std::nullopt;
}

int CreateBeside(const std::string& place, std::string& created) {
  const std::filesystem::path target = place;
  created = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  return ::mkostemp(created.data(), O_CLOEXEC);
}

unsigned NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace velmora
