// The loop that both device event threads run: what it hands on, and how it
// ends, also when its wait cannot work.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

#include "device/camera_records.h"
#include "device/device_event_loop.h"

namespace tarvo::test {
namespace {

TEST(DeviceEventLoop, HandsOnEventsLowestFirstUntilTheHandlerStops) {
  CameraRecords records;
  PrepareEventThreadRecords(records);
  for (int index : {4, 3, 1}) records.DeviceEvents[index]->Set();
  std::vector<int> handled;
  RunDeviceEventLoop(records, [&](int fired) {
    handled.push_back(fired);
    return fired != kStopThreadEvent;
  });
  EXPECT_EQ(handled, (std::vector<int>{1, 3}));
  EXPECT_FALSE(records.DeviceEvents[1]->IsSet());
  EXPECT_FALSE(records.DeviceEvents[3]->IsSet());
  EXPECT_TRUE(records.DeviceEvents[4]->IsSet());
  EXPECT_EQ(records.Ring.Stop, 1);
  EXPECT_TRUE(records.Ring.WakeEvent->IsSet());
}

// Without its device events the wait fails at once, every time: the loop must
// end rather than retry for ever (which also kept the owner's join waiting).
TEST(DeviceEventLoop, AFailedWaitEndsTheLoopAndStopsTheRing) {
  CameraRecords records;
  records.Ring.Reset();
  int handled = 0;
  std::packaged_task<void()> loop(
      [&] { RunDeviceEventLoop(records, [&](int) { return ++handled, true; }); });
  std::future<void> ended = loop.get_future();
  std::thread thread(std::move(loop));
  if (ended.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "the loop still runs after its wait failed";
    std::abort();  // the spinning thread can't be joined
  }
  thread.join();
  EXPECT_EQ(handled, 0);
  EXPECT_EQ(records.Ring.Stop, 1);
  EXPECT_TRUE(records.Ring.WakeEvent->IsSet());
}

}  // namespace
}  // namespace tarvo::test
