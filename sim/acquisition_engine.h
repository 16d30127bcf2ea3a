// A card's acquisitions: the card's processor taking exposures and reading them
// out in a thread of its own, and the driver's side that moves each read-out into
// the host's acquisition buffer, keeps the frame information and sets the device
// events.
//
// The card DMAs each read-out into the DMA buffer pair the driver mapped; the
// driver copies every finished image into the acquisition buffer the host
// registered (control code 0x2222B8), image n (from 1) into slot (n - 1) modulo
// the images that buffer holds, so that a buffer of one series, a ring of recent
// images and the ring of a run till abort are filled alike. Every `images per DMA`
// read-outs (word 28 of the acquisition block), and after the last image, it sets
// device event 1, or 2 for the last image of a finite acquisition.
//
// Threads: the control calls arrive on the host's threads under the simulator's
// lock; the card's thread never takes that lock. Everything below is guarded by
// `mutex_`, under which the card's thread also writes into the host's buffer and
// sets the host's events, so that once EndDriver or StopCard has returned nothing
// more reaches the host. StopCard joins the card's thread.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "acquisition_plan.h"
#include "platform/driver_module.h"
#include "sim_control.h"

namespace tarvo::sim {

// The driver's acquisition parameters (control code 0x2222D0).
namespace parameter {
constexpr std::size_t kWords = 7;
constexpr std::size_t kAcquisitionMode = 2;  // 5 and 7 run until aborted
constexpr std::size_t kExtraImages = 6;      // taken by the card after the last image, not kept
}  // namespace parameter
using DriverParameters = std::array<std::uint32_t, parameter::kWords>;

constexpr std::size_t kDeviceEvents = 10;

struct FrameInformation {
  std::uint32_t images_done = 0;
  std::uint32_t accumulations_done = 0;  // of the image in progress; 0 = image complete
  std::uint32_t total_images = 0;
};

class AcquisitionEngine {
 public:
  AcquisitionEngine();
  ~AcquisitionEngine();
  AcquisitionEngine(const AcquisitionEngine&) = delete;
  AcquisitionEngine& operator=(const AcquisitionEngine&) = delete;

  // ---- The driver (control calls) -------------------------------------------
  void SetHost(const TarvoDriverHost* host);
  void RegisterEvents(const std::array<std::uint32_t, kDeviceEvents>& words);
  // Answers false for a block the host's memory does not hold, or pixels that are
  // neither 16 nor 32 bits wide.
  bool RegisterBuffer(std::uint32_t address, std::uint32_t pixels, std::uint32_t bytes);
  void SetParameters(const DriverParameters& parameters);
  void SetDmaPair(const std::array<std::uint32_t, 2>& addresses);
  void StartDriver();
  void EndDriver();
  bool DriverAcquiring();
  FrameInformation Information();
  std::uint32_t NotificationCode();
  std::uint32_t NextBufferOrder();  // the DMA buffer the next transfer goes to, 0 or 1
  void SetStorageMode(std::uint32_t mode);
  void SetUserEvent(std::uint32_t word);
  std::uint32_t CameraEventStatus();
  // The handle closed: the acquisition stops and everything of the host is forgotten.
  void Detach();

  // ---- The card (host commands 8 and 21) ------------------------------------
  bool IsDmaPair(std::uint32_t first, std::uint32_t second);
  void StartCard(AcquisitionPlan plan, const std::array<std::uint32_t, 2>& dma_addresses);
  void StopCard();

  // ---- Control ----------------------------------------------------------------
  void SetScene(Scene scene);
  Scene scene();
  void HoldAfter(std::uint32_t images);
  void InjectNotification(std::uint32_t code, std::uint32_t after_images);
  void SetCameraEventStatus(std::uint32_t status);
  void Report(TarvoSimAcquisitionState& state);

 private:
  struct Buffer {
    std::uint32_t address = 0;  // 0: none registered
    std::uint32_t pixels = 0;
    std::uint32_t bytes = 0;
  };
  // One read-out as the card hands it to the driver.
  struct ReadOut {
    std::uint32_t exposures;     // taken so far in this acquisition
    std::uint32_t accumulation;  // from 1
    bool image_complete;
    const std::vector<std::uint32_t>& pixels;  // the image's sum so far
  };

  // The card's thread.
  void Run(AcquisitionPlan plan);
  // ... on a sequencer head (acquisition_on_head.cpp).
  void RunOnHead(AcquisitionPlan plan);
  bool WaitUntilReleased(std::uint32_t image);
  bool Pause(double seconds);
  bool Deliver(const ReadOut& readout);

  // Need mutex_.
  void StoreImage(const std::vector<std::uint32_t>& pixels);
  void SetEvent(std::size_t event);
  void PostDueNotification();
  bool RunsUntilAborted() const;
  std::uint32_t ImagesToDeliver() const;

  std::mutex mutex_;
  std::condition_variable changed_;  // stop_, hold_after_
  std::thread card_;

  const TarvoDriverHost* host_ = nullptr;
  std::array<std::uint32_t, kDeviceEvents> event_words_{};
  std::uint32_t user_event_ = 0;
  Buffer buffer_;
  DriverParameters parameters_{};
  bool parameters_set_ = false;
  std::array<std::uint32_t, 2> dma_pair_{};
  std::uint32_t storage_mode_ = 0;
  std::uint32_t camera_event_status_ = 0;

  // The driver's side of the running acquisition.
  bool armed_ = false;
  FrameInformation information_;
  std::uint32_t readouts_in_block_ = 0;
  std::uint32_t transfers_ = 0;
  std::uint32_t notification_code_ = 0;

  // The card's side.
  bool stop_ = false;
  bool card_running_ = false;
  std::uint32_t card_images_ = 0;  // word 10 of the running acquisition's block
  std::uint32_t images_per_dma_ = 1;
  std::uint32_t card_starts_ = 0;
  std::uint32_t exposures_ = 0;
  std::uint32_t readouts_ = 0;
  std::array<std::uint32_t, 2> start_addresses_{};

  // Control and bookkeeping.
  Scene scene_;
  std::uint32_t seed_ = 1;
  std::uint32_t hold_after_ = 0;   // 0: no hold
  std::uint32_t notify_code_ = 0;  // 0: nothing to inject
  std::uint32_t notify_after_ = 0;
  std::uint32_t images_delivered_ = 0;
  std::uint32_t images_lost_ = 0;
  std::uint32_t blocks_signalled_ = 0;
  std::uint64_t image_pixels_ = 0;
};

}  // namespace tarvo::sim
