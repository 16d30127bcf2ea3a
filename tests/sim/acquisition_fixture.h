// A card with its controller program running, its DMA buffers mapped and its ten
// device events registered with the test host, ready to be sent an acquisition.
// Waits are compressed to nothing unless a test asks for time.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "sim/sim_test_driver.h"
#include "sim_control.h"

namespace tarvo::simtest {

constexpr std::uint32_t kStartAcquisition = 0x22229C;
constexpr std::uint32_t kAbortAcquisition = 0x2222A0;
constexpr std::uint32_t kAcquisitionStatus = 0x2222A4;
constexpr std::uint32_t kAcquisitionBuffer = 0x2222B8;
constexpr std::uint32_t kAcquisitionParameters = 0x2222D0;
constexpr std::uint32_t kRegisterEvents = 0x2222E8;
constexpr std::uint32_t kFrameInformation = 0x2222EC;
constexpr std::uint32_t kNotification = 0x2222F0;

// Host commands of an acquisition.
constexpr std::uint32_t kCommandBlock = 7;
constexpr std::uint32_t kCommandStart = 8;
constexpr std::uint32_t kCommandRowTable = 9;
constexpr std::uint32_t kCommandGeometry = 19;
constexpr std::uint32_t kCommandAbort = 21;

// Marks of the row-event table.
constexpr std::uint32_t kEnd = 0x8000;          // ends a row group
constexpr std::uint32_t kLast = 0xC000;         // the final dump entry
constexpr std::uint32_t kForever = 0x7FFFFFFF;  // images of a run till abort

// The words of the 30-word acquisition block that the card reads.
struct BlockWords {
  std::uint32_t mode = 3;
  std::uint32_t accumulations = 1;
  std::uint32_t images = 1;
  std::uint32_t exposure_ms = 0;
  std::uint32_t horizontal_shift_us = 0;
  std::uint32_t fk_rows = 0;
  std::uint32_t fk_series = 0;
  std::uint32_t images_per_dma = 1;
};

// The driver's seven acquisition parameters.
struct DriverWords {
  std::uint32_t mode = 3;
  std::uint32_t images = 1;
  std::uint32_t extra = 0;
};

// The ramp that the card's sensor sees: (x + 3y + 7k) mod 251, written out from
// the scene's definition.
inline std::uint32_t Ramp(int x, int y, int k) {
  return static_cast<std::uint32_t>((x + 3 * y + 7 * k) % 251);
}

// The first reply of an exchange, or a marker that there was none.
inline Reply FirstReply(const std::vector<Reply>& replies) {
  return replies.empty() ? Reply{0xDEADBEEF, 0, 0} : replies.front();
}

class CardAcquisition : public ::testing::Test {
 protected:
  // Device event i is the word kEventWord + i.
  static constexpr std::uint32_t kEventWord = 0xE000;

  void SetUp() override;
  void TearDown() override;
  // The profile of the card attached.
  virtual const char* Profile() const { return "pci-classic"; }

  // Each answers the card's (first) reply.
  Reply SendGeometry(const std::array<std::uint32_t, 6>& geometry);
  Reply SendBlock(const BlockWords& words);
  Reply SendTable(const std::vector<std::uint32_t>& table);
  // Registers `pixels` pixels of `width` bytes each (4 or 2) as the acquisition
  // buffer; answers the driver's reply status.
  std::uint32_t RegisterBuffer(std::size_t pixels, std::size_t width = 4);
  void SetDriverParameters(const DriverWords& words);
  // Starts the driver, then the card with the mapped DMA addresses.
  Reply Start(bool start_driver = true);
  Reply Abort();

  std::uint32_t Pixel32(std::size_t index) const;
  std::uint16_t Pixel16(std::size_t index) const;
  std::vector<std::uint32_t> Pixels32(std::size_t first, std::size_t count) const;

  TarvoSimAcquisitionState Acquisition() const;
  std::vector<std::uint32_t> FrameInformation();
  std::uint32_t DriverStatus();
  std::uint32_t Events(int event) const { return EventCount(kEventWord + event); }
  bool WaitForEvents(int event, std::uint32_t count) {
    return WaitForEvent(kEventWord + event, count);
  }
  // Poll the card until it has delivered `images` images, or until it has stopped.
  bool WaitForImages(std::uint32_t images) const;
  bool WaitUntilCardStops() const;

  TempDir dir_;
  std::unique_ptr<Driver> driver_;
  std::array<std::uint32_t, 2> dma_{};

 private:
  std::vector<std::uint8_t> buffer_;
  std::uint32_t buffer_word_ = 0;
};

}  // namespace tarvo::simtest
