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

std::string XdgHome(const char* variable, const char* fallback_below_home) {
  const std::string value = Environment(variable);
  if (!value.empty() && value.front() == '/') return value;
  const std::string home = Environment("HOME");
  return home.empty() ? "" : home + fallback_below_home;
}

// XDG_DOCUMENTS_DIR from user-dirs.dirs: "$HOME/..." or an absolute path.
std::string DocumentsFolder() {
  const std::string home = Environment("HOME");
  std::istringstream dirs(ReadWholeFile(XdgConfigHome() + "/user-dirs.dirs").value_or(""));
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

std::string XdgConfigHome() {
  return XdgHome("XDG_CONFIG_HOME", "/.config");
}
std::string XdgDataHome() {
  return XdgHome("XDG_DATA_HOME", "/.local/share");
}

std::string SpecialFolderPath(int folder) {
  switch (folder) {
    case kApplicationDataFolder:
      return XdgConfigHome();
    case kDocumentsFolder:
      return DocumentsFolder();
    default:
      return "";
  }
}

}  // namespace velmora
