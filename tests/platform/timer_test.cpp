#include "platform/timer.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <optional>
#include <string>

namespace velmora {
namespace {

// Which of two timers ticks first tells whether the first was restarted at
// 100 ms: unchanged it ticks at 200 ms, before the reference at 250; a fresh
// wait would put it at 300 or later. Nothing when the machine was too busy to
// make the change in time, which the caller retries.
std::optional<std::string> FirstTickOnce(const std::function<void(Timer&)>& at_100_ms) {
  auto probe = CurrentTimerFactory().Create();
  auto reference = CurrentTimerFactory().Create();
  std::string order;
  bool changed = false;
  bool changed_in_time = true;
  QEventLoop loop;
  probe->OnTimer = [&] {
    if (!changed) changed_in_time = false;
    if (order.empty()) order = "probe";
  };
  reference->OnTimer = [&] {
    if (order.empty()) order = "reference";
    loop.quit();
  };
  probe->SetInterval(200);
  reference->SetInterval(250);
  probe->SetEnabled(true);
  reference->SetEnabled(true);
  QTimer::singleShot(100, Qt::PreciseTimer, [&] {
    at_100_ms(*probe);
    changed = true;
  });
  loop.exec();
  if (!changed_in_time) return std::nullopt;
  return order;
}

std::string FirstTick(const std::function<void(Timer&)>& at_100_ms) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (auto order = FirstTickOnce(at_100_ms)) return *order;
  }
  return "machine too busy";
}

TEST(QtTimer, RestartsOnlyForANewIntervalOrWhenSwitchedOn) {
  EXPECT_EQ(FirstTick([](Timer& t) { t.SetInterval(200); }), "probe");
  EXPECT_EQ(FirstTick([](Timer& t) { t.SetEnabled(true); }), "probe");
  EXPECT_EQ(FirstTick([](Timer& t) { t.SetInterval(210); }), "reference");
  EXPECT_EQ(FirstTick([](Timer& t) {
              t.SetEnabled(false);
              t.SetEnabled(true);
            }),
            "reference");
}

// A 200 ms timer whose first tick takes 300 ms: its third tick comes a full
// interval after the second (at 700 ms), not on the old schedule (600 ms).
// Which comes first, it or a reference at 650 ms, tells; nothing when the
// machine was too busy to keep to the plan.
std::optional<std::string> ThirdTickAfterASlowOneOnce() {
  auto probe = CurrentTimerFactory().Create();
  auto reference = CurrentTimerFactory().Create();
  QElapsedTimer clock;
  std::string order;
  int ticks = 0;
  bool on_time = true;
  QEventLoop loop;
  probe->OnTimer = [&] {
    ++ticks;
    if (ticks == 1) {
      on_time = clock.elapsed() < 240;
      QThread::msleep(300);
    }
    if (ticks == 3 && order.empty()) order = "probe";
  };
  reference->OnTimer = [&] {
    if (order.empty()) order = "reference";
    loop.quit();
  };
  probe->SetInterval(200);
  reference->SetInterval(650);
  clock.start();
  probe->SetEnabled(true);
  reference->SetEnabled(true);
  loop.exec();
  if (!on_time || clock.elapsed() > 720) return std::nullopt;
  return order;
}

TEST(QtTimer, ASlowTickIsNotCaughtUpOn) {
  std::string order = "machine too busy";
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (auto once = ThirdTickAfterASlowOneOnce()) {
      order = *once;
      break;
    }
  }
  EXPECT_EQ(order, "reference");
}

TEST(QtTimer, AnIntervalOfZeroNeverTicks) {
  auto timer = CurrentTimerFactory().Create();
  int ticks = 0;
  timer->OnTimer = [&] { ++ticks; };
  timer->SetInterval(0);
  timer->SetEnabled(true);
  QEventLoop loop;
  QTimer::singleShot(50, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_EQ(ticks, 0);
  EXPECT_TRUE(timer->Enabled());
}

}  // namespace
}  // namespace velmora
