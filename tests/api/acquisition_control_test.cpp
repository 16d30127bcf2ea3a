// Following an acquisition: the status and its errors, waits released from
// other threads, aborts, and preparations that always match the settings.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "api/acquisition_fixture.h"
#include "api/library.h"

namespace tarvo::test {
namespace {

// Drives a simulated camera through acquisitions that end by themselves, run until aborted or
// fail, and checks what the calls around them answer. A held run is what makes the timing certain:
// the card stops after a set number of images while the acquisition stays open, so a test can
// cancel, abort or shut down in a known state. Tests with several threads poll shared counters and
// rely on a time limit to end. The window is 64 columns by 32 rows unbinned, so one frame has 2048
// values.
const RampArea kWindow{1, 64, 1, 32, 1, 1};

class AcquisitionControl : public AcquiringCamera {
 protected:
  void SetUp() override {
    AcquiringCamera::SetUp();
    UseImage(kWindow);
  }
  static std::uint32_t Pixels() { return static_cast<std::uint32_t>(kWindow.Pixels()); }
  CameraRecords& Records() { return TheLibrary().DeviceRecords(0); }

  // Starts a run till abort whose card stops after `images` images.
  void StartHeldRun(std::uint32_t images) {
    // Mode 5 never ends by itself, and the hold is set before the start so that the card cannot
    // run past the wanted count. From then on only an abort, an error or a shutdown ends the run.
    ASSERT_EQ(SetAcquisitionMode(5), ST_SUCCESS);
    ASSERT_EQ(tarvo_sim_hold_images(0, images), 1);
    ASSERT_EQ(StartAcquisition(), ST_SUCCESS);
  }
  void WaitForImages(std::int32_t images) {
    WaitWatchdog watchdog(std::chrono::seconds(60));
    int32_t acquired = 0;
    // A wake-up need not mean that enough images are in, so its answer is ignored and the count is
    // read again each time round. When the watchdog ends the loop early, the check below reports
    // the missing images.
    while (GetTotalNumberImagesAcquired(&acquired) == ST_SUCCESS && acquired < images &&
           !watchdog.Fired()) {
      WaitForAcquisition();
    }
    ASSERT_GE(acquired, images);
  }
};

TEST_F(AcquisitionControl, StatusIsIdleOnceTheDeviceHasFinished) {
  ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
  EXPECT_EQ(AcquireAndWait(), static_cast<int32_t>(ST_IDLE));
  int32_t status = 0;
  ASSERT_EQ(GetStatus(&status), ST_SUCCESS);
  EXPECT_EQ(status, static_cast<int32_t>(ST_IDLE));
  // With nothing left to stop, an abort answers ST_IDLE rather than ST_SUCCESS.
  EXPECT_EQ(AbortAcquisition(), ST_IDLE);
  EXPECT_EQ(GetStatus(nullptr), ST_ARG1_INVALID);
}

TEST_F(AcquisitionControl, AcquiredDataChecksItsArrayAndSize) {
  std::vector<int32_t> data(Pixels());
  ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
  EXPECT_EQ(GetAcquiredData(data.data(), Pixels()), ST_NOT_INITIALIZED);  // nothing prepared
  ASSERT_EQ(AcquireAndWait(), static_cast<int32_t>(ST_IDLE));
  EXPECT_EQ(GetAcquiredData(nullptr, Pixels()), ST_ARG1_INVALID);
  // The size must match the acquisition exactly: 2047 and 4096 values are refused just as firmly,
  // although only the first would leave pixels out.
  EXPECT_EQ(GetAcquiredData(data.data(), Pixels() - 1), ST_ARG2_INVALID);
  EXPECT_EQ(GetAcquiredData(data.data(), 2 * Pixels()), ST_ARG2_INVALID);
  std::vector<float> floats(Pixels());
  EXPECT_EQ(GetAcquiredFloatData(nullptr, Pixels()), ST_ARG1_INVALID);
  // The array holds 2048 floats, so this huge count has to be refused before anything is written.
  EXPECT_EQ(GetAcquiredFloatData(floats.data(), 0xFFFFFFFFu), ST_ARG2_INVALID);
  // The refused calls above did not use up the data.
  EXPECT_EQ(GetAcquiredData(data.data(), Pixels()), ST_SUCCESS);
}

TEST_F(AcquisitionControl, DataOfARunningAcquisitionAreRefusedUntilItEnds) {
  StartHeldRun(1);
  WaitForImages(1);
  std::vector<int32_t> data(Pixels());
  EXPECT_EQ(GetAcquiredData(data.data(), Pixels()), ST_ACQUIRING);
  EXPECT_EQ(PrepareAcquisition(), ST_ACQUIRING);
  EXPECT_EQ(GetMostRecentImage(data.data(), Pixels()), ST_SUCCESS);  // allowed meanwhile
  EXPECT_EQ(AbortAcquisition(), ST_SUCCESS);
  // The first abort ended the run, so the second finds nothing to stop.
  EXPECT_EQ(AbortAcquisition(), ST_IDLE);
}

// An error the driver posts after the last image, when the device is already
// idle, is still the answer of the call that ends the acquisition; and the
// next single scan, with nothing changed, succeeds.
TEST_F(AcquisitionControl, ErrorAfterTheLastImageIsNotLostNorKept) {
  ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
  ASSERT_EQ(tarvo_sim_inject_notification(0, ST_DRIVER_IO_FAILED, 1), 1);
  ASSERT_EQ(StartAcquisition(), ST_SUCCESS);
  std::vector<int32_t> data(Pixels());
  WaitWatchdog watchdog(std::chrono::seconds(60));
  // Waits until the library has noted the error; a read made before that could succeed and the
  // test would prove nothing.
  while (Records().RecordedAcquisitionError.load() == 0 && !watchdog.Fired()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Starting from ST_ACQUIRING makes the loop run at least once. It keeps the first other answer,
  // which is that of the call that ends the acquisition.
  TarvoStatus first = ST_ACQUIRING;
  while (first == ST_ACQUIRING && !watchdog.Fired()) {
    first = GetAcquiredData(data.data(), Pixels());
  }
  EXPECT_EQ(first, ST_DRIVER_IO_FAILED);
  // The error is answered once; after that the same image can be read.
  EXPECT_EQ(GetAcquiredData(data.data(), Pixels()), ST_SUCCESS);

  EXPECT_EQ(AcquireAndWait(), static_cast<int32_t>(ST_IDLE));
  ASSERT_EQ(GetAcquiredData(data.data(), Pixels()), ST_SUCCESS);
  // Exposures count from 1 again in the new scan, so its only frame is exposure 1.
  ExpectRampFrames(data, {kWindow}, 1, [](std::int32_t) { return std::pair{1, 1}; });
}

TEST_F(AcquisitionControl, RingOverrunIsReportedAsLostData) {
  StartHeldRun(1);
  WaitForImages(1);
  Records().Ring.Overrun.store(1);  // as the circular-buffer thread marks it
  int32_t status = 0;
  ASSERT_EQ(GetStatus(&status), ST_SUCCESS);
  EXPECT_EQ(status, static_cast<int32_t>(ST_DATA_TRANSFER_FAILED));
  // The first status call reported the loss and ended the run, so the second answers idle without
  // an abort.
  ASSERT_EQ(GetStatus(&status), ST_SUCCESS);
  EXPECT_EQ(status, static_cast<int32_t>(ST_IDLE));
}

// GetAcquisitionTimings prepares the acquisition; settings changed afterwards
// are still what the start uses.
TEST_F(AcquisitionControl, SettingsChangedAfterAPreparationAreUsedByTheStart) {
  float exposure = 0.0f;
  float accumulate = 0.0f;
  float kinetic = 0.0f;
  ASSERT_EQ(SetAcquisitionMode(3), ST_SUCCESS);
  ASSERT_EQ(SetNumberKinetics(2), ST_SUCCESS);
  ASSERT_EQ(GetAcquisitionTimings(&exposure, &accumulate, &kinetic), ST_SUCCESS);
  ASSERT_EQ(SetNumberKinetics(5), ST_SUCCESS);
  ASSERT_EQ(GetAcquisitionTimings(&exposure, &accumulate, &kinetic), ST_SUCCESS);
  // Changed after the last preparation, so the start has to prepare again. With 5 frames of 3
  // accumulations, frame 4 (counted from 0) sums exposures 13 to 15.
  ASSERT_EQ(SetNumberAccumulations(3), ST_SUCCESS);
  ASSERT_EQ(AcquireAndWait(), static_cast<int32_t>(ST_IDLE));
  std::vector<int32_t> data(5 * Pixels());
  ASSERT_EQ(GetAcquiredData(data.data(), 5 * Pixels()), ST_SUCCESS);
  ExpectRampFrames(data, {kWindow}, 5, [](std::int32_t f) {
    return std::pair{3 * f + 1, 3 * f + 3};
  });
}

TEST_F(AcquisitionControl, FailedControllerSetUpIsAnswered) {
  ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
  ASSERT_EQ(tarvo_sim_set_fault(0, TARVO_SIM_FAULT_SILENT, 1), 1);
  const TarvoStatus status = PrepareAcquisition();
  // The answer is kept and the fault removed before the check, so that the controller replies
  // again when the fixture is torn down.
  ASSERT_EQ(tarvo_sim_set_fault(0, TARVO_SIM_FAULT_SILENT, 0), 1);
  EXPECT_NE(status, ST_SUCCESS);
}

// ---- Waits ----------------------------------------------------------------------

TEST_F(AcquisitionControl, CancelBeforeTheWaitReleasesItOnce) {
  ASSERT_EQ(CancelWait(), ST_SUCCESS);
  EXPECT_EQ(WaitForAcquisition(), ST_NO_NEW_DATA);
  // The request was used up: the next wait waits for an image.
  StartHeldRun(1);
  // A cancel request still pending would answer ST_NO_NEW_DATA here.
  EXPECT_EQ(WaitForAcquisition(), ST_SUCCESS);
  EXPECT_EQ(AbortAcquisition(), ST_SUCCESS);
}

TEST_F(AcquisitionControl, WaitByHandleKnowsOnlyHandlesGivenOut) {
  EXPECT_EQ(WaitForAcquisitionByHandle(107), ST_ARG1_INVALID);
  EXPECT_EQ(WaitForAcquisitionByHandle(0), ST_ARG1_INVALID);
  // The request is made first because nothing is being acquired: without it, a wait on the
  // accepted handle 100 would have nothing to release it.
  ASSERT_EQ(CancelWait(), ST_SUCCESS);
  EXPECT_EQ(WaitForAcquisitionByHandle(100), ST_NO_NEW_DATA);
}

// One thread waits while others cancel, ask the status, read images and abort.
TEST_F(AcquisitionControl, WaitIsReleasedByCancelAndAbortFromOtherThreads) {
  const std::uint32_t n = Pixels();
  StartHeldRun(3);
  std::atomic<int> cancelled{0};
  std::atomic<int> woken{0};
  std::atomic<bool> done{false};
  std::thread waiter([&] {
    while (!done.load()) {
      // Sorts the wake-ups: ST_NO_NEW_DATA counts as a cancel, any other answer as an image or the
      // end of the run.
      if (WaitForAcquisition() == ST_NO_NEW_DATA) {
        ++cancelled;
      } else {
        ++woken;
      }
    }
  });
  // The answers are ignored; this thread is there to make calls while the others wait, cancel and
  // abort.
  std::thread reader([&] {
    std::vector<int32_t> image(n);
    int32_t value = 0;
    while (!done.load()) {
      GetStatus(&value);
      GetTotalNumberImagesAcquired(&value);
      GetMostRecentImage(image.data(), n);
      std::this_thread::yield();
    }
  });
  WaitWatchdog watchdog(std::chrono::seconds(60));
  while (woken.load() == 0 && !watchdog.Fired()) std::this_thread::yield();
  int32_t acquired = 0;
  while (GetTotalNumberImagesAcquired(&acquired) == ST_SUCCESS && acquired < 3 &&
         !watchdog.Fired()) {
    std::this_thread::yield();  // the other thread does the waiting
  }
  ASSERT_EQ(CancelWait(), ST_SUCCESS);
  while (cancelled.load() == 0 && !watchdog.Fired()) std::this_thread::yield();
  // The card is held: once the last image's wake-up is gone, only the abort
  // wakes the waiter.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Taken before the abort. Taken after it, the count could already include the abort's wake-up,
  // and the loop below would wait for one more that never comes.
  const int wokenBefore = woken.load();
  EXPECT_EQ(AbortAcquisition(), ST_SUCCESS);
  while (woken.load() == wokenBefore && !watchdog.Fired()) std::this_thread::yield();
  // Set before the cancel. The other way round, the waiter could use up the request, still see
  // false and wait again with nothing to wake it.
  done.store(true);
  CancelWait();
  waiter.join();
  reader.join();
  EXPECT_FALSE(watchdog.Fired());
}

TEST_F(AcquisitionControl, ShutDownReleasesAWaiter) {
  std::atomic<TarvoStatus> result{0};
  std::thread waiter([&] { result.store(WaitForAcquisition()); });
  // Gives the waiter time to enter its wait. If it comes late, it gets the same answer, since a
  // wait after the shutdown returns at once.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(ShutDown(), ST_SUCCESS);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (result.load() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Read before the rescue cancel below, so that a release by that cancel is not taken for one by
  // the shutdown.
  const TarvoStatus released = result.load();
  if (released == 0) CancelWait();  // don't hang the test run on a failure
  waiter.join();
  EXPECT_EQ(released, ST_NO_NEW_DATA);
  EXPECT_EQ(WaitForAcquisition(), ST_NO_NEW_DATA);  // not initialised: at once
}

TEST_F(AcquisitionControl, ShutDownAbortsARunningAcquisition) {
  constexpr std::uint32_t kAbortCommand = 21;
  StartHeldRun(1);
  WaitForImages(1);
  const int aborts = CommandsWithCode(kAbortCommand);
  EXPECT_EQ(ShutDown(), ST_SUCCESS);
  // Exactly one abort goes out: none would leave the card running, and two would mean the shutdown
  // repeated it.
  EXPECT_EQ(CommandsWithCode(kAbortCommand), aborts + 1);
  // Asked of the simulation itself, because the library is already shut down.
  TarvoSimAcquisitionState card{};
  ASSERT_EQ(tarvo_sim_acquisition_state(0, &card), 1);
  EXPECT_EQ(card.driver_acquiring, 0);
  EXPECT_EQ(card.card_running, 0);
}

}  // namespace
}  // namespace tarvo::test
