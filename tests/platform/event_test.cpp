/*
 * Exercises events alone, in lists and across threads. A successful wait consumes an auto-reset
 * event but leaves a manual-reset one set, and WaitForAny follows the same rule for the one event
 * it answers with. Waits with a time of 0 only poll, so most checks need no second thread.
 */
#include "platform/event.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace tarvo::platform {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

TEST(Event, AutoResetIsTakenByOneWaitButNotByIsSet) {
  Event automatic(Event::Reset::kAuto);
  automatic.Set();
  EXPECT_TRUE(automatic.IsSet());
  EXPECT_TRUE(automatic.IsSet());
  EXPECT_TRUE(automatic.Wait(0));
  EXPECT_FALSE(automatic.Wait(0));
  EXPECT_FALSE(automatic.IsSet());

  Event manual(Event::Reset::kManual, true);
  EXPECT_TRUE(manual.Wait(0));
  EXPECT_TRUE(manual.Wait(0));
  manual.Reset();
  EXPECT_FALSE(manual.Wait(0));
}

TEST(Event, WaitForAnyAnswersTheLowestSetIndexAndTakesOnlyThatOne) {
  Event first(Event::Reset::kAuto), second(Event::Reset::kAuto), third(Event::Reset::kAuto);
  Event* events[] = {&first, &second, &third};
  third.Set();
  second.Set();
  // Index 1 wins although index 2 was set earlier: position decides, not the order of setting. The
  // next call finds index 2 still set.
  EXPECT_EQ(WaitForAny(events, 0), 1);
  EXPECT_EQ(WaitForAny(events, 0), 2);
  EXPECT_EQ(WaitForAny(events, 0), -1);

  Event manual(Event::Reset::kManual, true);
  Event* mixed[] = {&first, &manual};
  first.Set();
  EXPECT_EQ(WaitForAny(mixed, 0), 0);
  // The first call used up the auto-reset event at index 0. The manual one at index 1 stays set,
  // so it answers repeatedly.
  EXPECT_EQ(WaitForAny(mixed, 0), 1);
  EXPECT_EQ(WaitForAny(mixed, 0), 1);
}

TEST(Event, WaitsTimeOutAfterTheirTime) {
  Event never(Event::Reset::kManual);
  Event* events[] = {&never};
  auto start = steady_clock::now();
  EXPECT_FALSE(never.Wait(60));
  // Two waits of 60 ms make 120 ms, and the bound of 100 leaves 20 ms for early wake-ups.
  EXPECT_EQ(WaitForAny(events, 60), -1);
  // Windows may end a wait up to one system tick early.
  EXPECT_GE(steady_clock::now() - start, milliseconds(100));
}

TEST(Event, SetFromAnotherThreadWakesABlockedWait) {
  Event ready(Event::Reset::kAuto);
  Event idle(Event::Reset::kManual), wanted(Event::Reset::kManual);
  std::thread setter([&] {
    std::this_thread::sleep_for(milliseconds(20));
    ready.Set();
    std::this_thread::sleep_for(milliseconds(20));
    wanted.Set();
  });
  EXPECT_TRUE(ready.Wait(kInfinite));
  Event* events[] = {&idle, &wanted};
  EXPECT_EQ(WaitForAny(events, kInfinite), 1);
  // The thread uses the events by reference, so it must end before they are destroyed.
  setter.join();
}

TEST(Event, WaitForAnyRefusesAListItCannotWaitOn) {
  Event set(Event::Reset::kManual, true);
  Event* withNull[] = {&set, nullptr};
  // One null refuses the whole list, even with a set event before it.
  EXPECT_EQ(WaitForAny(withNull, 0), -1);
  EXPECT_EQ(WaitForAny({}, 0), -1);

  std::vector<std::unique_ptr<Event>> many;
  std::vector<Event*> pointers;
  // The bound is inclusive, so the list is one longer than the limit; pop_back then brings it to
  // exactly the limit, which is accepted.
  for (std::size_t i = 0; i <= kMaxWaitEvents; ++i) {
    many.push_back(std::make_unique<Event>(Event::Reset::kManual, true));
    pointers.push_back(many.back().get());
  }
  EXPECT_EQ(WaitForAny(pointers, 0), -1);
  pointers.pop_back();
  EXPECT_EQ(WaitForAny(pointers, 0), 0);
}

}  // namespace
}  // namespace tarvo::platform
