// A client's own events, set by the PCI event thread: for each image, and when
// the card reports a change of the camera event status. The client's objects
// are real ones (a Windows event under Windows, an eventfd on Linux); the
// driver is scripted, so no simulator is needed.
#include <gtest/gtest.h>

#include <memory>

#include "device/camera_records.h"
#include "device/client_object/client_object.h"
#include "device/pci_event_thread.h"
#include "platform/event.h"
#include "scripted_driver.h"

namespace tarvo::test {
namespace {

constexpr std::uint32_t kWaitMs = 10000;
constexpr std::uint32_t kNoSignalMs = 100;

class ClientEventTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NotificationRecord& note = records_.Notification;
    note.AcquisitionMode = 3;
    note.NumberImages = 5;
    note.ImagesPerDma = 1;
    thread_ = std::make_unique<PCIEventThread>(driver_, records_, owner_);
    // The thread forgets the client's events when it starts; they are handed
    // over afterwards, as the exports do.
    note.AcquisitionEvent = &acquired_;
    ASSERT_TRUE(carrier_.SignalClient(client_->Handle()));
    note.DriverEvent = &carrier_;
    records_.PciAcquiring = 1;
  }

  // The driver finishes image `done`; returns once the thread told the library.
  void Image(std::uint32_t done) {
    acquired_.Reset();
    driver_.SetFrame(done, 0, done);
    records_.DeviceEvents[kBlockDoneEvent]->Set();
    ASSERT_TRUE(acquired_.Wait(kWaitMs));
  }

  ScriptedDriver driver_;
  CameraRecords records_;
  ThreadOwner owner_;
  platform::Event acquired_{platform::Event::Reset::kManual};
  platform::Event carrier_{platform::Event::Reset::kManual};
  std::unique_ptr<ClientObject> client_ = ClientObject::Make();
  std::unique_ptr<PCIEventThread> thread_;
};

TEST_F(ClientEventTest, EachImageSignalsTheClientsEventOnce) {
  for (std::uint32_t done = 1; done <= 3; ++done) {
    Image(done);
    EXPECT_TRUE(client_->TakeSignal(kWaitMs)) << "image " << done;
    EXPECT_FALSE(client_->TakeSignal(0)) << "image " << done;
  }
}

TEST_F(ClientEventTest, ANullHandleStopsTheSignallingAndABadOneKeepsTheOldObject) {
  EXPECT_FALSE(carrier_.SignalClient(ClientObject::NamesNothing()));
  Image(1);
  EXPECT_TRUE(client_->TakeSignal(kWaitMs));

  ASSERT_TRUE(carrier_.SignalClient(nullptr));
  Image(2);
  EXPECT_FALSE(client_->TakeSignal(kNoSignalMs));
}

TEST_F(ClientEventTest, AChangedCameraEventStatusSignalsTheClientsStatusEvent) {
  std::unique_ptr<ClientObject> statusClient = ClientObject::Make();
  platform::Event statusCarrier{platform::Event::Reset::kManual};
  ASSERT_TRUE(statusCarrier.SignalClient(statusClient->Handle()));
  records_.Notification.AcqStatusEvent = &statusCarrier;

  records_.DeviceEvents[kCameraEventStatusEvent]->Set();
  EXPECT_TRUE(statusClient->TakeSignal(kWaitMs));
  EXPECT_FALSE(client_->TakeSignal(0));  // the image event stays quiet
  records_.Notification.AcqStatusEvent = nullptr;
  thread_.reset();  // the thread may still hold the carrier, which dies here
}

}  // namespace
}  // namespace tarvo::test
