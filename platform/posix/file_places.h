#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

namespace velmora {

// The file a write to `path` lands in: links followed to their end, a
// dangling link giving the path it points to. Nothing when the links go
// round in a circle (ELOOP), or when a link in a sticky folder open to all
// was planted by someone else (EACCES).
std::optional<std::string> FollowLinks(const std::string& path);

// A new, empty file beside `place`, hidden, readable by its owner only; the
// open descriptor and its path, or -1 with errno. A name too long to take a
// hidden prefix gets a short one of its own.
int CreateBeside(const std::string& place, std::string& created);

// The same for a file that grows for a long while before it takes its
// place: ".<name>.part", which a person recognises if the program is
// killed; a name of its own when that one is taken, as it is never ours to
// remove.
int CreatePartBeside(const std::string& place, std::string& created);

// Whether an existing file may be replaced: the user may write it, and it
// is not marked read-only (no write bit at all), which holds for root too.
bool MayReplace(const std::string& place, const struct stat& existing);

// The mode a new file gets: 0666 without the process's umask.
unsigned NewFileMode();

}  // namespace velmora
