#pragma once

#include <string>

namespace velmora {

// Shell special folders by their CSIDL numbers.
inline constexpr int kApplicationDataFolder = 26;
inline constexpr int kDocumentsFolder = 5;

// The folder's path; the empty string for a number we do not know or a
// folder that cannot be found. Never fails loudly.
std::string SpecialFolderPath(int folder);

// $XDG_CONFIG_HOME and $XDG_DATA_HOME, else their defaults under $HOME;
// relative values are ignored, as the XDG rules say.
std::string XdgConfigHome();
std::string XdgDataHome();

}  // namespace velmora
