#pragma once

#include <optional>
#include <string>

namespace velmora {

// What stops a file being written at a place, found before any frame is
// decoded: the path to name and why.
struct PlaceProblem {
  std::string path;
  std::string message;
};

// The folder that would hold `out` must exist, be a folder we may search
// and write; `out` itself must not be a folder, nor a file that exists
// unless it may be replaced, nor a link someone else planted in a shared
// folder.
std::optional<PlaceProblem> OutputPlaceProblem(const std::string& out, bool overwrite);

// The same for a folder the files go into.
std::optional<PlaceProblem> OutputFolderProblem(const std::string& folder);

}  // namespace velmora
