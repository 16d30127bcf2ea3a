// The thread timing aids and the device's observer list.
#include "device/thread_timing.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvo::test {
namespace {

using std::chrono::microseconds;

TEST(ThreadTimes, TruncatesToWholeMillisecondsAndIsZeroWhenUnreadable) {
  // The times are the user time, then the kernel time. The total is added up in microseconds
  // before it is cut to milliseconds: 1500 + 2600 = 4100.
  const TThreadTimes times([] { return ThreadCpuTimes{microseconds(1500), microseconds(2600)}; });
  EXPECT_EQ(times.UserMs(), 1);
  EXPECT_EQ(times.KernelMs(), 2);
  EXPECT_EQ(times.TotalMs(), 4);  // 4.1 ms together, not 1 + 2
  EXPECT_EQ(times.TotalUs(), 4100);

  // An empty optional stands for times that could not be read.
  const TThreadTimes unreadable([] { return std::optional<ThreadCpuTimes>(); });
  EXPECT_EQ(unreadable.TotalUs(), 0);
  EXPECT_EQ(unreadable.UserMs(), 0);
}

// Adds its letter to a shared log at each update, so the log shows both who was told and in what
// order. The log must outlive the observer, which keeps a reference to it.
class NamedObserver final : public DeviceObserver {
 public:
  NamedObserver(std::string& log, char name) : log_(log), name_(name) {}
  void Update(TDeviceServer&) override { log_.push_back(name_); }

 private:
  std::string& log_;
  char name_;
};

TEST(DeviceServer, AttachesWhileThereIsRoomAndDetachRemovesEveryOccurrence) {
  std::string log;
  NamedObserver a(log, 'a'), b(log, 'b');
  // Three places, counted by attachment and not by observer: the second a takes a place of its own
  // and is told again.
  TDeviceServer server(3);
  EXPECT_TRUE(server.Attach(a));
  EXPECT_TRUE(server.Attach(b));
  EXPECT_TRUE(server.Attach(a));
  EXPECT_FALSE(server.Attach(b));  // full
  server.NotifyAll();
  EXPECT_EQ(log, "aba");

  server.Detach(a);
  EXPECT_EQ(server.Count(), 1u);
  log.clear();
  server.NotifyAll();
  EXPECT_EQ(log, "b");
}

// An observer that detaches the one after it: that one is not told.
class DetachingObserver final : public DeviceObserver {
 public:
  explicit DetachingObserver(DeviceObserver& next) : next_(next) {}
  void Update(TDeviceServer& server) override { server.Detach(next_); }

 private:
  DeviceObserver& next_;
};

// The detaching happens while NotifyAll is going through the list, so it has to notice removals
// made under way. The first observer stays, hence the count of 1.
TEST(DeviceServer, ObserverDetachedDuringNotificationIsNotTold) {
  std::string log;
  NamedObserver later(log, 'x');
  DetachingObserver first(later);
  TDeviceServer server(2);
  server.Attach(first);
  server.Attach(later);
  server.NotifyAll();
  EXPECT_EQ(log, "");
  EXPECT_EQ(server.Count(), 1u);
}

}  // namespace
}  // namespace tarvo::test
