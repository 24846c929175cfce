/*
 * Reports whether Shift is held, from Qt's live query unless a ScopedShiftState has installed a
 * replacement; each scope restores the one before it, so scopes nest.
 */
#include <QGuiApplication>

#include "platform/keyboard.h"

namespace velmora {
namespace {
std::function<bool()> g_override;
}  // namespace

bool ShiftIsDown() {
  if (g_override) return g_override();
  return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

ScopedShiftState::ScopedShiftState(std::function<bool()> shift_is_down)
    : previous_(std::exchange(g_override, std::move(shift_is_down))) {}

ScopedShiftState::~ScopedShiftState() {
  g_override = std::move(previous_);
}

}  // namespace velmora
