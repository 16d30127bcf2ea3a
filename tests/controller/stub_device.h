// A device that does nothing: every operation answers ST_SUCCESS, 0 or false.
// Test doubles of a card derive from it and override what they model.
#pragma once

#include "device/device.h"

namespace tarvo::test {

// Gives each device operation listed here a trivial body, so that a test double need only write
// the ones its test depends on. Nothing is stored and no argument is used, so no call influences a
// later one. Output references, spans and vectors stay as the caller passed them, even where the
// answer is ST_SUCCESS. A double must therefore override every operation whose output its test
// reads, and related operations together when one should show the effect of another.
class StubDevice : public Device {
 public:
  // The last argument of Device is fixed at 0; a derived double can choose only the records and
  // the owner.
  StubDevice(CameraRecords& records, DeviceOwner& owner) : Device(records, owner, 0) {}

  // The span is not filled: a caller that passes zeros reads zeros back with ST_SUCCESS.
  TarvoStatus ReadCardMemory(std::span<std::uint32_t>) override { return ST_SUCCESS; }
  TarvoStatus WriteCardMemory(std::span<const std::uint32_t>) override { return ST_SUCCESS; }
  TarvoStatus ReadPortByte(std::uint32_t, std::uint8_t&) override { return ST_SUCCESS; }
  TarvoStatus WritePortByte(std::uint32_t, std::uint8_t) override { return ST_SUCCESS; }
  // Separate from Open(std::uint8_t) further down. Overriding one leaves the other a stub, so a
  // double must model the one that the tested code calls.
  TarvoStatus OpenDevice(std::uint8_t) override { return ST_SUCCESS; }
  TarvoStatus AllocateDMABuffer(std::uint32_t, std::uint32_t) override { return ST_SUCCESS; }
  TarvoStatus Reserved7() override { return ST_SUCCESS; }
  TarvoStatus Reserved8() override { return ST_SUCCESS; }
  TarvoStatus Reserved9() override { return ST_SUCCESS; }
  TarvoStatus SetStorageMode(std::uint32_t) override { return ST_SUCCESS; }
  TarvoStatus SetNextAddress(const std::array<std::int32_t, 6>&) override { return ST_SUCCESS; }
  TarvoStatus UnMapPhysicalAddress() override { return ST_SUCCESS; }
  // The event is neither kept nor set, so a test that waits for it needs a double that signals it.
  TarvoStatus SetUserEvent(platform::Event*) override { return ST_SUCCESS; }
  TarvoStatus SetAcquisitionBuffer(std::span<std::uint32_t>) override { return ST_SUCCESS; }
  TarvoStatus SetOneImageBuffer(std::span<std::uint32_t>) override { return ST_SUCCESS; }
  TarvoStatus Reserved16() override { return ST_SUCCESS; }
  TarvoStatus SetBackgroundBuffer(std::span<std::uint32_t>) override { return ST_SUCCESS; }
  // The status variable keeps its old value, so a caller should initialise it before the call.
  TarvoStatus GetStatus(std::int32_t&) override { return ST_SUCCESS; }
  // No image follows a start, and the buffers set earlier stay untouched. A double that delivers
  // images has to keep the span from its own override of the buffer setter.
  TarvoStatus StartAcquisition() override { return ST_SUCCESS; }
  TarvoStatus CloseDevice() override { return ST_SUCCESS; }
  TarvoStatus GetDriverVersion(std::uint32_t&) override { return ST_SUCCESS; }
  TarvoStatus Reserved22(std::uint32_t&) override { return ST_SUCCESS; }
  TarvoStatus AbortAcquisition() override { return ST_SUCCESS; }
  TarvoStatus StopAcquisition() override { return ST_SUCCESS; }
  TarvoStatus ResetCard() override { return ST_SUCCESS; }
  TarvoStatus ResetDriver() override { return ST_SUCCESS; }
  TarvoStatus PulseCardReset() override { return ST_SUCCESS; }
  TarvoStatus Reserved28(std::uint32_t, std::uint32_t&) override { return ST_SUCCESS; }
  TarvoStatus Reserved29(std::uint32_t, std::uint32_t&) override { return ST_SUCCESS; }
  TarvoStatus Reserved30(std::uint32_t, std::uint32_t) override { return ST_SUCCESS; }
  TarvoStatus Reserved31(std::uint32_t, std::uint32_t) override { return ST_SUCCESS; }
  TarvoStatus Reserved34() override { return ST_SUCCESS; }
  // The block is dropped; a double that checks the parameters has to record them here.
  TarvoStatus SetAcquisitionParameters(const AcquisitionBlock&) override { return ST_SUCCESS; }
  TarvoStatus Reserved36() override { return ST_SUCCESS; }
  TarvoStatus SetControllerMode(std::int32_t) override { return ST_SUCCESS; }
  TarvoStatus SetReadoutFlag46(std::int32_t) override { return ST_SUCCESS; }
  TarvoStatus SetTriggerMode(std::int32_t) override { return ST_SUCCESS; }
  TarvoStatus SetOption49(std::uint32_t, std::uint32_t, std::uint32_t) override {
    return ST_SUCCESS;
  }
  TarvoStatus IsIncomingMailboxEmpty(std::int32_t) override { return ST_SUCCESS; }
  TarvoStatus IsOutgoingMailboxEmpty(std::int32_t) override { return ST_SUCCESS; }
  TarvoStatus WriteMailboxChecked(std::int32_t, std::uint32_t) override { return ST_SUCCESS; }
  TarvoStatus ReadMailboxChecked(std::int32_t, std::uint32_t&) override { return ST_SUCCESS; }
  TarvoStatus WriteMailbox(std::int32_t, std::uint32_t) override { return ST_SUCCESS; }
  // Reports success without delivering a word. A double whose card replies must supply the word
  // here or in ReadMailboxChecked, whichever is called.
  TarvoStatus ReadMailbox(std::int32_t, std::uint32_t&) override { return ST_SUCCESS; }
  TarvoStatus Open(std::uint8_t) override { return ST_SUCCESS; }
  TarvoStatus SendPageList(std::uint32_t, std::uint32_t, std::uint32_t,
                           std::array<std::uint32_t, 2>&) override {
    return ST_SUCCESS;
  }
  TarvoStatus RearmTransfer(std::uint32_t&) override { return ST_SUCCESS; }
  TarvoStatus DisableInterrupts() override { return ST_SUCCESS; }
  TarvoStatus EnableInterrupts() override { return ST_SUCCESS; }
  void LoadFirmware(const std::string&, const std::string&) override {}
  // Stays 0 even after LoadFirmware, which does nothing; a double for a firmware start has to
  // override both.
  std::int32_t IsFirmwareRunning(std::int32_t) override { return 0; }
  // The one bool operation here that answers true: the caller sees the write as done, although the
  // bytes go nowhere.
  bool WriteHeadData(std::span<const std::uint8_t>, const std::string&) override { return true; }
  // The vector is neither resized nor cleared, so its length is still the caller's and does not
  // tell how much was read.
  void ReadHeadData(std::uint32_t, std::vector<std::uint8_t>&) override {}
  // The sink is never called, so a null one does no harm here.
  void ProgramFPGA(const std::string&, ProgressSink*) override {}
  void ResetHead() override {}
  void SetImageByteCount() override {}
  TarvoStatus I2CWriteByte(std::int32_t, std::int32_t, std::uint8_t) override { return ST_SUCCESS; }
  void I2CReadByte(std::int32_t, std::int32_t, std::uint8_t&) override {}
  TarvoStatus I2CBurstWrite(std::int32_t, std::span<const std::uint8_t>) override {
    return ST_SUCCESS;
  }
  // False, whereas I2CBurstWrite answers ST_SUCCESS: by default burst writes succeed and burst
  // reads do not.
  bool I2CBurstRead(std::int32_t, std::span<std::uint8_t>) override { return false; }
  // Never becomes true, so a loop that polls it without a time limit would not end.
  bool PollImageReady() override { return false; }
  TarvoStatus ReadImage(std::span<std::uint32_t>, std::uint32_t) override { return ST_SUCCESS; }
  // A caller that divides a transfer by the packet size needs a double with a value other than 0.
  std::int32_t GetMaxPacketSize() override { return 0; }
  // Two results: the return value is 0, while the count in the reference remains what the caller
  // put there.
  std::int32_t GetNumberUSBDevices(std::int32_t&) override { return 0; }
  std::int32_t GetNumberZPTDevices(std::int32_t&) override { return 0; }
  TarvoStatus VendorRequest(std::uint8_t, std::uint16_t, std::uint16_t, std::uint8_t,
                            std::span<std::uint8_t>) override {
    return ST_SUCCESS;
  }
  std::int32_t GetProductID(std::int32_t&) override { return 0; }
  TarvoStatus GetUSBDriverVersion(std::uint32_t&) override { return ST_SUCCESS; }
  bool IsOldUSBDriver() override { return false; }
  TarvoStatus ReadRequestBB(std::int8_t&) override { return ST_SUCCESS; }
  TarvoStatus VerifyFlash(const std::string&) override { return ST_SUCCESS; }
  TarvoStatus GetFirmwareVersion(std::int8_t&, std::int8_t&, std::int8_t&) override {
    return ST_SUCCESS;
  }
  TarvoStatus SendRequestC3(std::uint16_t) override { return ST_SUCCESS; }
  void CloseUSBDevice() override {}
  void OpenUSBDevice() override {}
  bool IsUSBLibraryLoaded() override { return false; }
  // Answers 0 whatever SetZPTRequestMode was given; a double that needs the mode to persist
  // overrides the pair.
  std::uint8_t GetZPTRequestMode() override { return 0; }
  void SetZPTRequestMode(std::uint8_t) override {}
  void RefreshUSB() override {}
  TarvoStatus SwitchHead(bool) override { return ST_SUCCESS; }
  void HeadRegister23Off() override {}
  void HeadRegister23On() override {}
  TarvoStatus SetMailboxInterrupt(std::uint32_t) override { return ST_SUCCESS; }
  TarvoStatus RingDoorbell() override { return ST_SUCCESS; }
  TarvoStatus AcknowledgeMailbox() override { return ST_SUCCESS; }
  // Event bits are not cleared either: a variable that is reused between polls still shows its
  // earlier bits.
  TarvoStatus GetCameraEventStatus(std::uint32_t&) override { return ST_SUCCESS; }
};

}  // namespace tarvo::test
