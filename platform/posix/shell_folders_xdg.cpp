/*
 * Resolves the user's XDG config, data and cache folders from the environment, falling back below
 * HOME. The documents folder comes from user-dirs.dirs. Each call reads the environment and files
 * anew.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <string_view>

#include "platform/shell_folders.h"
#include "platform/whole_file.h"

namespace velmora {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Relative values are ignored, as the XDG rules say.
std::string XdgFolder(const char* variable, const char* fallback_below_home) {
  const std::string value = Environment(variable);
  if (!value.empty() && value.front() == '/') return value;
  const std::string home = Environment("HOME");
  // With neither an absolute variable nor HOME, the result is empty.
  return home.empty() ? "" : home + fallback_below_home;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// XDG_DOCUMENTS_DIR from user-dirs.dirs: "$HOME/..." or an absolute path.
std::string DocumentsFromUserDirs(const std::string& home) {
  const FileContent dirs = ReadWholeFile(ConfigFolder() + "/user-dirs.dirs");
  if (!dirs.ok()) return "";
  constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=";
  std::string_view rest = dirs.bytes;
  // Each XDG_DOCUMENTS_DIR line is tried in turn, and the first whose value ends up absolute is
  // returned.
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (!line.starts_with(kKey)) continue;
    line.remove_prefix(kKey.size());
    // Example: XDG_DOCUMENTS_DIR="$HOME/Docs" with HOME=/home/u loses its quotes and becomes
    // /home/u/Docs.
    if (line.size() >= 2 && line.front() == '"' && line.back() == '"') {
      line = line.substr(1, line.size() - 2);
    }
    std::string value(line);
    // Only a leading $HOME is replaced. Other variables stay literal, and a value that does not
    // start with '/' is skipped.
    if (value.starts_with("$HOME")) value = home + value.substr(5);
    if (!value.empty() && value.front() == '/') return value;
  }
  return "";
}

}  // namespace

std::string ConfigFolder() {
  return XdgFolder("XDG_CONFIG_HOME", "/.config");
}

std::string DataFolder() {
  return XdgFolder("XDG_DATA_HOME", "/.local/share");
}

std::string CacheFolder() {
  return XdgFolder("XDG_CACHE_HOME", "/.cache");
}

std::string DocumentsFolder() {
  // With HOME unset and no documents entry, this returns an empty string.
  const std::string home = Environment("HOME");
  const std::string documents = DocumentsFromUserDirs(home);
  // A folder named there but never made would open the dialog elsewhere.
  return !documents.empty() && IsFolder(documents) ? documents : home;
}

}  // namespace velmora
