#pragma once

namespace velmora {

// "dialog-warning" of the sound theme through libcanberra, not waited for.
void PlayCanberraWarningSound();

}  // namespace velmora
