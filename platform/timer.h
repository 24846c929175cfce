#pragma once

#include <functional>
#include <memory>

class QObject;

namespace velmora {

// A message-loop timer with the restart rules the program relies on: a new
// interval, or enabling a disabled timer, starts a fresh full wait; the same
// interval again, or enabling an enabled timer, changes nothing. An enabled
// timer with interval 0 never ticks. Each wait starts as a tick begins, so
// the interval is a lower bound between the starts of two ticks: ticks
// never queue up, and a slow one is followed by at most one tick, at once.
class Timer {
 public:
  virtual ~Timer() = default;

  virtual void SetInterval(int milliseconds) = 0;
  virtual int Interval() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool Enabled() const = 0;

  std::function<void()> OnTimer;
};

// Makes the program's timers; tests put a factory of their own in place to
// drive time by hand.
class TimerFactory {
 public:
  virtual ~TimerFactory() = default;
  virtual std::unique_ptr<Timer> Create() = 0;
};

TimerFactory& CurrentTimerFactory();

class ScopedTimerFactory {
 public:
  explicit ScopedTimerFactory(TimerFactory& factory);
  ~ScopedTimerFactory();
  ScopedTimerFactory(const ScopedTimerFactory&) = delete;
  ScopedTimerFactory& operator=(const ScopedTimerFactory&) = delete;

 private:
  TimerFactory* previous_;
};

}  // namespace velmora
