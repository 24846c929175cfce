#pragma once

#include <optional>
#include <string>

namespace velmora {

// The file a write to `path` lands in: links followed to their end, a
// dangling link giving the path it points to. Nothing when the links go
// round in a circle.
std::optional<std::string> FollowLinks(const std::string& path);

// A new, empty file beside `place`, hidden, readable by its owner only; the
// open descriptor and its path, or -1 with errno.
int CreateBeside(const std::string& place, std::string& created);

// The mode a new file gets: 0666 without the process's umask.
unsigned NewFileMode();

}  // namespace velmora
