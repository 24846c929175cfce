#include "platform/timer.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <string>

namespace velmora {
namespace {

// Which of two timers ticks first tells whether the first was restarted at
// 60 ms: unchanged it ticks at 100 ms, before the reference at 150; a fresh
// wait would put it at 160.
std::string FirstTick(const std::function<void(Timer&)>& at_60_ms) {
  auto probe = CurrentTimerFactory().Create();
  auto reference = CurrentTimerFactory().Create();
  std::string order;
  QEventLoop loop;
  probe->OnTimer = [&] {
    order += "probe ";
    if (order.size() > 10) loop.quit();
  };
  reference->OnTimer = [&] {
    order += "reference ";
    if (order.size() > 10) loop.quit();
  };
  probe->SetInterval(100);
  reference->SetInterval(150);
  probe->SetEnabled(true);
  reference->SetEnabled(true);
  QTimer::singleShot(60, Qt::PreciseTimer, [&] { at_60_ms(*probe); });
  loop.exec();
  return order.substr(0, order.find(' '));
}

TEST(QtTimer, RestartsOnlyForANewIntervalOrWhenSwitchedOn) {
  EXPECT_EQ(FirstTick([](Timer& t) { t.SetInterval(100); }), "probe");
  EXPECT_EQ(FirstTick([](Timer& t) { t.SetEnabled(true); }), "probe");
  EXPECT_EQ(FirstTick([](Timer& t) { t.SetInterval(101); }), "reference");
  EXPECT_EQ(FirstTick([](Timer& t) {
              t.SetEnabled(false);
              t.SetEnabled(true);
            }),
            "reference");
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
