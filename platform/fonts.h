#pragma once

namespace velmora {

// Makes the fonts the windows ask for by name available where the desktop
// lacks them: Arial comes through fontconfig's metric twin, Tahoma from
// Wine's font files when they are installed.
void RegisterFontTwins();

}  // namespace velmora
