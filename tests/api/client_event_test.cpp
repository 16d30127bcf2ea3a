// A client's own eventfds on Linux, against the simulated PCI card: one
// signal for each image of a series, none once the client takes its event
// back, and the camera event status.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

#include "api/acquisition_fixture.h"
#include "sim_control.h"

namespace tarvo::test {
namespace {

void* AsHandle(int fd) { return reinterpret_cast<void*>(std::intptr_t{fd}); }

class EventDescriptor {
 public:
  EventDescriptor() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
  ~EventDescriptor() { close(fd_); }
  EventDescriptor(const EventDescriptor&) = delete;
  EventDescriptor& operator=(const EventDescriptor&) = delete;
  int fd() const { return fd_; }
  // The signals so far, taken; waits up to `ms` for the first.
  std::uint64_t Take(int ms = 0) {
    pollfd ready{fd_, POLLIN, 0};
    if (poll(&ready, 1, ms) != 1) return 0;
    std::uint64_t count = 0;
    return read(fd_, &count, sizeof count) == sizeof count ? count : 0;
  }

 private:
  int fd_;
};

class ClientEvents : public AcquiringCamera {
 protected:
  void SetUp() override {
    AcquiringCamera::SetUp();
    UseImage(RampArea{1, 64, 1, 32, 1, 1});
    ASSERT_GE(client_.fd(), 0);
  }
  // A kinetic series of `images` images, run to its end.
  void Series(std::int32_t images) {
    ASSERT_EQ(SetAcquisitionMode(3), ST_SUCCESS);
    ASSERT_EQ(SetNumberKinetics(images), ST_SUCCESS);
    ASSERT_EQ(AcquireAndWait(), static_cast<std::int32_t>(ST_IDLE));
  }
  EventDescriptor client_;
};

TEST_F(ClientEvents, TheDriverEventCountsOneSignalForEachImage) {
  ASSERT_EQ(SetDriverEvent(AsHandle(client_.fd())), ST_SUCCESS);
  Series(4);
  EXPECT_EQ(client_.Take(), 4u);

  ASSERT_EQ(SetDriverEvent(nullptr), ST_SUCCESS);
  Series(2);
  EXPECT_EQ(client_.Take(), 0u);
}

TEST_F(ClientEvents, TheLibrarySignalsItsOwnCopyAfterTheClientClosedItsDescriptor) {
  const int copy = dup(client_.fd());
  ASSERT_EQ(SetDriverEvent(AsHandle(copy)), ST_SUCCESS);
  close(copy);
  Series(3);
  EXPECT_EQ(client_.Take(), 3u);
}

TEST_F(ClientEvents, ADescriptorThatCantBeWrittenIsRefused) {
  int pipeEnds[2] = {-1, -1};
  ASSERT_EQ(pipe(pipeEnds), 0);
  EXPECT_EQ(SetDriverEvent(AsHandle(pipeEnds[0])), ST_ARG1_INVALID);  // the read end
  EXPECT_EQ(SetAcqStatusEvent(AsHandle(900000)), ST_ARG1_INVALID);    // not open
  close(pipeEnds[0]);
  close(pipeEnds[1]);
}

TEST_F(ClientEvents, ACameraEventStatusChangeSignalsTheStatusEvent) {
  ASSERT_EQ(SetAcqStatusEvent(AsHandle(client_.fd())), ST_SUCCESS);
  ASSERT_EQ(tarvo_sim_set_camera_event_status(0, 6), 1);
  EXPECT_EQ(client_.Take(10000), 1u);
  uint32_t status = 0;
  ASSERT_EQ(GetCameraEventStatus(&status), ST_SUCCESS);
  EXPECT_EQ(status, 6u);
}

TEST(ClientEventsUnopened, ACameraNeverOpenedAnswersNotInitialized) {
  EXPECT_EQ(SetDriverEvent(nullptr), ST_NOT_INITIALIZED);
  uint32_t status = 0;
  EXPECT_EQ(GetCameraEventStatus(&status), ST_NOT_INITIALIZED);
}

}  // namespace
}  // namespace tarvo::test
