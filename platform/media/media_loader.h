#pragma once

#include "platform/media/media_module.h"

namespace velmora {

// The media module, opened on first use from the program's module folder
// and kept for the run. Nothing when it cannot be opened, or is of another
// build; the first such failure is said once on standard error, as an AVI
// file then cannot be made.
const media::Module* MediaModule();

}  // namespace velmora
