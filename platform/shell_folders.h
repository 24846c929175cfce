#pragma once

#include <string>

namespace velmora {

// The user's folders, as the desktop names them. Each is an absolute path,
// or empty when not even HOME is set. Never fails loudly.

// Where programs keep settings: $XDG_CONFIG_HOME, else $HOME/.config.
std::string ConfigFolder();
// Where programs keep data: $XDG_DATA_HOME, else $HOME/.local/share.
std::string DataFolder();
// Where programs keep what can be made again: $XDG_CACHE_HOME, else
// $HOME/.cache.
std::string CacheFolder();
// The documents folder of user-dirs.dirs when it exists, else $HOME.
std::string DocumentsFolder();

}  // namespace velmora
