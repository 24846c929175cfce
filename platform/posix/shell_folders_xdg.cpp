#include <cstdlib>
#include <sstream>
#include <string_view>

#include "platform/shell_folders.h"
#include "platform/whole_file.h"

namespace velmora {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string ConfigHome() {
  const std::string config = Environment("XDG_CONFIG_HOME");
  if (!config.empty() && config.front() == '/') return config;  // relative values are ignored
  const std::string home = Environment("HOME");
  return home.empty() ? "" : home + "/.config";
}

// XDG_DOCUMENTS_DIR from user-dirs.dirs: "$HOME/..." or an absolute path.
std::string DocumentsFolder() {
  const std::string home = Environment("HOME");
  std::istringstream dirs(ReadWholeFile(ConfigHome() + "/user-dirs.dirs").value_or(""));
  std::string line;
  constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=";
  while (std::getline(dirs, line)) {
    if (!line.starts_with(kKey)) continue;
    std::string value = line.substr(kKey.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    if (value.starts_with("$HOME")) value = home + value.substr(5);
    if (!value.empty() && value.front() == '/') return value;
  }
  return home;
}

}  // namespace

std::string SpecialFolderPath(int folder) {
  switch (folder) {
    case kApplicationDataFolder:
      return ConfigHome();
    case kDocumentsFolder:
      return DocumentsFolder();
    default:
      return "";
  }
}

}  // namespace velmora
