#include <QTimer>

#include "platform/timer.h"

namespace velmora {
namespace {

class QtTimer final : public Timer {
 public:
  // Each wait starts when a tick begins, before its work: a slow tick is
  // followed by one tick at once, never by a run of them to catch up.
  QtTimer() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      Rearm();
      if (OnTimer) OnTimer();
    });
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
  void Rearm() {
    if (enabled_ && interval_ > 0) {
      timer_.start(interval_);
    } else {
      timer_.stop();
    }
  }

  QTimer timer_;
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
