/*
 * Finds the program's folders from the executable path read through /proc/self/exe: data in share
 * beside its parent folder, modules at a configured path from its own folder.
 */
#include <filesystem>

#include "platform/program_path.h"

namespace velmora {

std::string RunningProgramPath() {
  std::error_code ignored;
  // An unreadable link gives an empty path, so the folders derived from it come out relative.
  return std::filesystem::read_symlink("/proc/self/exe", ignored).string();
}

std::string ProgramDataFolder() {
  const std::filesystem::path program = RunningProgramPath();
  return (program.parent_path().parent_path() / "share").string();
}

std::string ProgramModuleFolder() {
  const std::filesystem::path program = RunningProgramPath();
  return (program.parent_path() / VELMORA_MODULE_DIR_FROM_BIN).lexically_normal().string();
}

}  // namespace velmora
