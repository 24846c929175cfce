#include "platform/file_associations.h"

#include <filesystem>

#include "platform/desktop_integration.h"
#include "platform/registry.h"

namespace velmora {
namespace {

constexpr char kClassKey[] = "\\Software\\Classes\\Quorvane";
constexpr char kIconKey[] = "\\Software\\Classes\\Quorvane\\DefaultIcon";
constexpr char kCommandKey[] = "\\Software\\Classes\\Quorvane\\shell\\open\\command";
constexpr char kCommandPlaceholder[] = " \"%1\"";

struct Pass {
  const char* extension_key;
  const char* description;
  const char* user_choice_key;
};

// The .mjpg pass, then the .mjpeg pass, whose description replaces the first.
constexpr Pass kPasses[] = {
    {"\\Software\\Classes\\.mjpg", "MJPG Video",
     "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.mjpg\\UserChoice"},
    {"\\Software\\Classes\\.mjpeg", "MJPEG Video",
     "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.mjpeg\\UserChoice"},
};

// Writes the value only when the key could be opened or created.
void WriteIfOpened(RegistryAccessor& registry, const char* key, const char* name,
                   const std::string& data) {
  if (registry.CreateKey(key)) registry.WriteString(key, name, data);
}

// The desktop follows the hive: our files while the class key and its
// command are there, none otherwise.
void FollowOnDesktop() {
  std::optional<std::string> command;
  {
    const RegistryAccessor registry;
    if (registry.KeyExists(kClassKey)) command = registry.ReadString(kCommandKey, "");
  }  // released before the desktop's tools read anything
  if (command) {
    std::string program = *command;
    if (program.ends_with(kCommandPlaceholder)) {
      program.resize(program.size() - std::string_view(kCommandPlaceholder).size());
    }
    InstallDesktopFiles(program);
  } else {
    RemoveDesktopFiles();
  }
  RefreshDesktopDatabases();
}

}  // namespace

bool FileAssociations::IsRegistered() const {
  return RegistryAccessor().KeyExists(kClassKey);
}

void FileAssociations::Register() {
  {
    RegistryAccessor registry;
    if (registry.KeyExists(kClassKey)) return;
    const std::string file_name = std::filesystem::path(program_path_).filename().string();
    for (const Pass& pass : kPasses) {
      WriteIfOpened(registry, pass.extension_key, "", "Quorvane");
      WriteIfOpened(registry, kClassKey, "", pass.description);
      WriteIfOpened(registry, kIconKey, "", program_path_);
      WriteIfOpened(registry, kCommandKey, "", program_path_ + kCommandPlaceholder);
      WriteIfOpened(registry, pass.user_choice_key, "a", file_name);
    }
  }
  FollowOnDesktop();
}

void FileAssociations::Unregister() {
  {
    RegistryAccessor registry;
    if (!registry.KeyExists(kClassKey)) return;
    // The user choices stay, as they do on the system we follow.
    for (const Pass& pass : kPasses) {
      for (const char* key : {pass.extension_key, kClassKey, kIconKey, kCommandKey}) {
        if (registry.KeyExists(key)) registry.DeleteKey(key);
      }
    }
  }
  FollowOnDesktop();
}

}  // namespace velmora
