// A PCI controller card at the level of its mailboxes, with a scripted
// controller program behind them, for testing the host-command exchange.
//
// The card takes a command when the host rings the doorbell after the command
// mask, then one data word per doorbell after the data mask, as many as the
// protocol gives the command plus the checksum. It then posts its reply in
// incoming mailboxes 2 to 4. After the host acknowledges that reply, an I2C
// burst read posts its bytes one by one (one per acknowledgement), and the
// commands with a second reply post it. What the card answers is up to the
// test (`answer`, `secondAnswer`); by default it accepts everything.
//
// The card also plays the rest of a device: it counts the operations a test
// asks about, and with `usb` set it is a USB camera's device.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "controller/host_command.h"
#include "controller/stub_device.h"

namespace tarvo::test {

using CardReply = std::array<std::uint32_t, 3>;  // incoming mailboxes 2, 3, 4

// What the card saw. It lives outside the card, so that a test can read it
// after the controller object (and with it the card) is gone.
struct CardLog {
  struct Received {
    HostWords command{};
    std::vector<std::uint32_t> data;  // the data words, checksum not included
    std::optional<std::uint32_t> checksum;
  };
  std::vector<Received> commands;  // every command taken, in order
  // The other calls that tests follow, and "command <code>" for each command,
  // in order.
  std::vector<std::string> events;
  int mailboxOperations = 0;  // any mailbox, interrupt-mask or doorbell call
  int resetPulses = 0;
  int openDeviceCalls = 0;
  std::vector<std::uint64_t> emptyPollTimesMs;  // clock time of each "all outgoing empty" poll
  // The acquisition's hand-over: words of each buffer the device was given
  // for its images, and the last parameter block. The device calls of the
  // set-up are in `events` ("SetTriggerMode 1", "StartAcquisition", ...).
  std::vector<std::size_t> acquisitionBufferWords;
  std::uint32_t* acquisitionBuffer = nullptr;
  std::optional<AcquisitionBlock> parameters;
};

class FakeCard final : public StubDevice {
 public:
  using Received = CardLog::Received;

  FakeCard(CameraRecords& records, DeviceOwner& owner, CardLog& log, bool usb = false)
      : StubDevice(records, owner), log_(log), usb_(usb) {}

  // ---- The test's knobs ----
  bool stuck = false;                                      // takes no outgoing word
  bool takesNoData = false;                                // takes commands but no data words
  bool silent = false;                                     // posts no reply
  std::function<CardReply(const Received&)> answer;        // default: accept, zeros
  std::function<CardReply(const Received&)> secondAnswer;  // default: accept, zeros
  std::vector<std::uint8_t> burstBytes;                    // what an I2C burst read returns
  std::size_t burstBytesPosted = SIZE_MAX;                 // a burst read stops after this many
  std::int32_t usbDeviceCount = 1;                         // seen by a USB camera's library
  std::int32_t productId = 0;                              // the USB camera type

  // Leaves a word in outgoing mailbox `n` that the card has not taken.
  void FillOutgoing(int n) { outFull_[n] = true; }

  // The driver's DMA buffer addresses, and the buffer order a re-arm answers.
  void SetDmaAddresses(std::uint32_t first, std::uint32_t second) {
    dmaAddresses_ = {first, second};
  }
  std::uint32_t rearmOrder = 0;

  // The acquisition side of the device.
  std::int32_t dmaMegabytes = kDmaMemoryMB;
  TarvoStatus bufferStatus = ST_SUCCESS;  // what SetAcquisitionBuffer answers
  TarvoStatus startStatus = ST_SUCCESS;   // what StartAcquisition answers
  TarvoStatus GetDMAMemoryMB(std::int32_t& megabytes) override;
  TarvoStatus SetAcquisitionBuffer(std::span<std::uint32_t> buffer) override;
  TarvoStatus SetAcquisitionParameters(const AcquisitionBlock& block) override;
  TarvoStatus StartAcquisition() override;
  TarvoStatus AbortAcquisition() override;
  TarvoStatus SetNumberAccumulations(std::int32_t count) override;
  TarvoStatus SetNumberKinetics(std::int32_t count) override;
  TarvoStatus SetAccumulateCycleMs(std::uint32_t ms) override;
  TarvoStatus SetReadoutFlag46(std::int32_t flag) override;
  TarvoStatus SetTriggerMode(std::int32_t mode) override;
  TarvoStatus SetOption49(std::uint32_t a, std::uint32_t b, std::uint32_t c) override;
  TarvoStatus SetGateTiming(std::int32_t delay, std::int32_t step, std::int32_t width) override;
  TarvoStatus SetAcqFlag47(std::int32_t flag) override;

  // Mailboxes and the doorbell.
  TarvoStatus IsIncomingMailboxEmpty(std::int32_t mailbox) override;
  TarvoStatus IsOutgoingMailboxEmpty(std::int32_t mailbox) override;
  TarvoStatus ReadMailboxChecked(std::int32_t mailbox, std::uint32_t& value) override;
  TarvoStatus WriteMailbox(std::int32_t mailbox, std::uint32_t value) override;
  TarvoStatus SetMailboxInterrupt(std::uint32_t mask) override;
  TarvoStatus RingDoorbell() override;
  TarvoStatus AcknowledgeMailbox() override;
  TarvoStatus PulseCardReset() override;

  // The rest of the device, as far as tests follow it.
  TarvoStatus OpenDevice(std::uint8_t) override;
  TarvoStatus CloseDevice() override;
  TarvoStatus ResetCard() override;
  TarvoStatus DisableInterrupts() override;
  TarvoStatus EnableInterrupts() override;
  TarvoStatus SetControllerMode(std::int32_t mode) override;
  TarvoStatus SetCoolerSetPoint(std::int32_t setPoint, std::int32_t value) override;
  TarvoStatus GetDriverVersion(std::uint32_t& version) override;
  std::uint32_t driverVersion = 0x00580411;
  TarvoStatus I2CWriteByte(std::int32_t device, std::int32_t reg, std::uint8_t value) override;
  bool IsUSBLibraryLoaded() override { return usb_; }
  std::int32_t GetNumberUSBDevices(std::int32_t& count) override;
  std::int32_t GetProductID(std::int32_t& id) override {
    id = productId;
    return productId;
  }
  TarvoStatus SendPageList(std::uint32_t buffer, std::uint32_t bytes, std::uint32_t pages,
                           std::array<std::uint32_t, 2>& reply) override;
  TarvoStatus RearmTransfer(std::uint32_t& bufferOrder) override;

 private:
  enum class Phase { kIdle, kData, kReplyPosted, kBurstBytes, kSecondReplyPosted };

  void TakeCommand();
  void TakeDataWord();
  void Post(const CardReply& reply);
  void PostNextBurstByte();
  // The data words that follow `command`, checksum not counted; nothing for a
  // command without a data block.
  static std::optional<std::size_t> DataWordsOf(const HostWords& command);

  void Event(std::string text) { log_.events.push_back(std::move(text)); }

  CardLog& log_;
  bool usb_;
  std::array<std::uint32_t, 5> out_{};
  std::array<bool, 5> outFull_{};
  std::array<std::uint32_t, 5> in_{};
  std::array<bool, 5> inFull_{};
  std::uint32_t mask_ = 0;
  Phase phase_ = Phase::kIdle;
  std::size_t wordsExpected_ = 0;  // data words and the checksum still to come
  std::size_t burstSent_ = 0;
};

}  // namespace tarvo::test
