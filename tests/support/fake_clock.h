/*
 * FakeClock puts itself in place as the program's timer factory for as long as scope_ lives. Each
 * FakeTimer it creates adds itself to timers_ and takes itself out when destroyed. Advance keeps
 * picking the earliest due, ticking timer until none is due within the span.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/timer.h"

namespace velmora::testing {

// Program timers driven by hand: time moves only in Advance, and each due
// tick runs in order, exactly on time. Follows the real timers' restart rules.
class FakeClock final : public TimerFactory {
 public:
  FakeClock() : scope_(*this) {}

  std::unique_ptr<Timer> Create() override { return std::make_unique<FakeTimer>(*this); }

  void Advance(std::int64_t milliseconds) {
    const std::int64_t until = now_ + milliseconds;
    while (true) {
      FakeTimer* next = nullptr;
      for (FakeTimer* t : timers_) {
        // The earliest due wins; on a tie, the timer created first goes first.
        if (t->Ticking() && t->due <= until && (next == nullptr || t->due < next->due)) next = t;
      }
      if (next == nullptr) break;
      now_ = next->due;
      // The next due is set before the callback runs, so a callback that changes the interval or
      // turns the timer off takes over. With interval 300, Advance(1000) from 0 ticks at 300, 600
      // and 900.
      next->due = now_ + next->Interval();
      if (next->OnTimer) next->OnTimer();
    }
    now_ = until;
  }

  std::int64_t now() const { return now_; }

 private:
  class FakeTimer final : public Timer {
   public:
    explicit FakeTimer(FakeClock& clock) : clock_(clock) { clock_.timers_.push_back(this); }
    ~FakeTimer() override { std::erase(clock_.timers_, this); }

    void SetInterval(int milliseconds) override {
      // Setting the same value keeps the current due; a new interval counts from now.
      if (milliseconds == interval_) return;
      interval_ = milliseconds;
      due = clock_.now_ + interval_;
    }
    int Interval() const override { return interval_; }
    void SetEnabled(bool enabled) override {
      if (enabled == enabled_) return;
      enabled_ = enabled;
      due = clock_.now_ + interval_;
    }
    bool Enabled() const override { return enabled_; }
    // An interval of zero or less never ticks.
    bool Ticking() const { return enabled_ && interval_ > 0; }

    std::int64_t due = 0;

   private:
    FakeClock& clock_;
    int interval_ = 1000;
    bool enabled_ = false;
  };

  std::vector<FakeTimer*> timers_;
  std::int64_t now_ = 0;
  ScopedTimerFactory scope_;
};

}  // namespace velmora::testing
