#pragma once

#include <functional>

namespace velmora {

// Whether Shift is held at this moment, asked of the desktop rather than of
// the last input event.
bool ShiftIsDown();

// Tests decide what ShiftIsDown answers while this object lives.
class ScopedShiftState {
 public:
  explicit ScopedShiftState(std::function<bool()> shift_is_down);
  ~ScopedShiftState();
  ScopedShiftState(const ScopedShiftState&) = delete;
  ScopedShiftState& operator=(const ScopedShiftState&) = delete;

 private:
  std::function<bool()> previous_;
};

}  // namespace velmora
