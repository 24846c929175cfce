#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

#include "platform/timer.h"

namespace velmora {
namespace {

// Each wait starts when a tick begins, before its work: a slow tick is
// followed by one tick at once, never by a run of them to catch up. A tick
// the event loop brings a little after its time still begins at its time,
// so that the wake-up's own lateness does not slow every wait.
class QtTimer final : public Timer {
 public:
  QtTimer() {
    clock_.start();
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
  }

  void SetInterval(int milliseconds) override {
    if (milliseconds == interval_) return;
    interval_ = milliseconds;
    Rearm();
  }
  int Interval() const override { return interval_; }

  void SetEnabled(bool enabled) override {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Rearm();
  }
  bool Enabled() const override { return enabled_; }

 private:
  // Later than this, a tick was held up by work, not by the wake-up.
  static constexpr qint64 kPunctualNs = 2'000'000;

  qint64 IntervalNs() const { return qint64{interval_} * 1'000'000; }

  void Tick() {
    const qint64 now = clock_.nsecsElapsed();
    due_ = now - due_ < kPunctualNs ? due_ + IntervalNs() : now + IntervalNs();
    Wait();
    if (OnTimer) OnTimer();
  }

  void Rearm() {
    if (enabled_ && interval_ > 0) {
      due_ = clock_.nsecsElapsed() + IntervalNs();
      Wait();
    } else {
      timer_.stop();
    }
  }

  // Until due_, to the millisecond after it.
  void Wait() {
    const qint64 remaining = std::max<qint64>(0, due_ - clock_.nsecsElapsed());
    timer_.start(static_cast<int>((remaining + 999'999) / 1'000'000));
  }

  QElapsedTimer clock_;
  QTimer timer_;
  qint64 due_ = 0;
  int interval_ = 1000;
  bool enabled_ = false;
};

class QtTimerFactory final : public TimerFactory {
 public:
  std::unique_ptr<Timer> Create() override { return std::make_unique<QtTimer>(); }
};

TimerFactory* g_current = nullptr;

}  // namespace

TimerFactory& CurrentTimerFactory() {
  static QtTimerFactory real;
  return g_current != nullptr ? *g_current : real;
}

ScopedTimerFactory::ScopedTimerFactory(TimerFactory& factory) : previous_(g_current) {
  g_current = &factory;
}
ScopedTimerFactory::~ScopedTimerFactory() {
  g_current = previous_;
}

}  // namespace velmora
