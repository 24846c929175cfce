#pragma once

#include <functional>

namespace velmora {

// The desktop's warning sound ("dialog-warning" of the sound theme), started
// without waiting for it. Where there is no sound device, nothing happens.
void PlayWarningSound();

// Tests count the sounds instead of hearing them.
class ScopedSoundPlayer {
 public:
  explicit ScopedSoundPlayer(std::function<void()> player);
  ~ScopedSoundPlayer();
  ScopedSoundPlayer(const ScopedSoundPlayer&) = delete;
  ScopedSoundPlayer& operator=(const ScopedSoundPlayer&) = delete;

 private:
  std::function<void()> previous_;
};

}  // namespace velmora
