/*
 * Plays the warning sound through the media module, unless a ScopedSoundPlayer has put in a
 * player, which then takes every call.
 */
#include "platform/sound.h"

#include <utility>

#include "platform/media/media_loader.h"

namespace velmora {
namespace {

std::function<void()> g_player;

}  // namespace

void PlayWarningSound() {
  if (g_player) {
    g_player();
    return;
  }
  if (const media::Module* module = MediaModule()) module->play_warning_sound();
}

ScopedSoundPlayer::ScopedSoundPlayer(std::function<void()> player)
    : previous_(std::exchange(g_player, std::move(player))) {}

// Putting back the previous player lets these scopes nest.
ScopedSoundPlayer::~ScopedSoundPlayer() {
  g_player = std::move(previous_);
}

}  // namespace velmora
