#include "platform/posix/file_places.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>

namespace velmora {
namespace {

// Room in a file name for what a hidden name adds to it.
bool Fits(const std::string& name) {
  return name.size() <= NAME_MAX;
}

int Unique(const std::filesystem::path& folder, const std::string& name, const std::string& suffix,
           std::string& created) {
  const std::string wanted = "." + name + ".XXXXXX" + suffix;
  created = (folder / (Fits(wanted) ? wanted : ".velmorascope.XXXXXX" + suffix)).string();
  return ::mkostemps(created.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
}

// The kernel's rule for protected links, kept when it is switched off: in a
// sticky folder anyone may write to (/tmp), a link planted by another user
// is not followed, so that no one can point our write at someone's file.
bool MayFollow(const std::filesystem::path& link, const struct stat& info) {
  const std::filesystem::path folder = link.has_parent_path() ? link.parent_path() : ".";
  struct stat shared {};
  if (::stat(folder.c_str(), &shared) != 0) return true;
  const bool open_to_all = (shared.st_mode & S_ISVTX) != 0 && (shared.st_mode & S_IWOTH) != 0;
  return !open_to_all || info.st_uid == ::geteuid() || info.st_uid == shared.st_uid;
}

}  // namespace

std::optional<std::string> FollowLinks(const std::string& path) {
  std::filesystem::path place = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat info {};
    if (::lstat(place.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return place.string();
    if (!MayFollow(place, info)) {
      errno = EACCES;
      return std::nullopt;
    }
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
  return Unique(target.parent_path(), target.filename().string(), "", created);
}

int CreatePartBeside(const std::string& place, std::string& created) {
  const std::filesystem::path target = place;
  const std::string part = "." + target.filename().string() + ".part";
  if (Fits(part)) {
    created = (target.parent_path() / part).string();
    const int fd = ::open(created.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return Unique(target.parent_path(), target.filename().string(), ".part", created);
}

bool MayReplace(const std::string& place, const struct stat& existing) {
  if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    errno = EACCES;
    return false;
  }
  return ::access(place.c_str(), W_OK) == 0;
}

unsigned NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace velmora
