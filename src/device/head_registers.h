// The camera head's I2C devices and registers: the sequencer and register
// device, its program memory and the converters that the library writes.
#pragma once

#include <array>
#include <cstdint>

namespace tarvo::head {

// The head's sequencer and register device.
inline constexpr std::int32_t kSequencerDevice = 0x70;
inline constexpr std::int32_t kSequencerRun = 0x23;      // 0 stops the sequencer, 1 runs it
inline constexpr std::int32_t kSequencerControl = 0x24;  // cleared around program downloads
inline constexpr std::int32_t kFanControlA = 0x29;       // the two fan lines
inline constexpr std::int32_t kFanControlB = 0x2A;
inline constexpr std::int32_t kShutterControl = 0x36;  // shutter_word.h gives its values
// The fan of an intensified head: writing 0 to one of these selects its mode.
inline constexpr std::int32_t kIntensifiedFanMode0 = 0x0F;
inline constexpr std::int32_t kIntensifiedFanMode1 = 0x0E;
inline constexpr std::int32_t kIntensifiedFanMode2 = 0x10;
inline constexpr std::int32_t kUsbAcquisitionStart = 0x1A;  // keeps a USB acquisition going

// The sequencer's program and pattern memory, written register by register:
// a pattern word goes to registers 1 to 6 and is committed by a write to
// kPatternCommit; an instruction of a loop block goes to four registers from
// the block's first one and is committed by a write to the block's strobe.
inline constexpr std::int32_t kPatternWordFirst = 0x01;
inline constexpr std::int32_t kPatternCommit = 0x26;
inline constexpr std::int32_t kDownloadMode = 0x2D;  // 1 while the program is written
inline constexpr std::int32_t kDownloadHold = 0x30;
inline constexpr std::int32_t kDownloadSelect = 0x35;
struct LoopBlockRegisters {
  std::int32_t First;
  std::int32_t Strobe;
};
inline constexpr LoopBlockRegisters kLoopBlockRegisters[5] = {
    {0x07, 0x22}, {0x0B, 0x25}, {0x10, 0x14}, {0x15, 0x19}, {0x1C, 0x20}};
// The block download: one burst of the whole image after this register is 0
// (PCI), or through the USB device between the two EM control values.
inline constexpr std::int32_t kBlockDownloadStart = 0x1B;

// Set-up registers.
inline constexpr std::int32_t kGainBit0 = 0x2B;
inline constexpr std::int32_t kGainBit1 = 0x2C;  // also selects the 1 MHz read-out
inline constexpr std::int32_t kOutputAmplifier = 0x2E;
inline constexpr std::int32_t kEdge = 0x2F;
inline constexpr std::int32_t kPreAmpSelect = 0x37;
inline constexpr std::int32_t kPreAmpGain = 0x3A;
inline constexpr std::int32_t kTriggerSource = 0x3C;
inline constexpr std::int32_t kTriggerInternal = 0x3D;
inline constexpr std::int32_t kSpeedTableFirst = 0x40;  // to 0x6A: the per-speed table
inline constexpr std::int32_t kCdsCapacitor = 0xF8;
inline constexpr std::int32_t kExternalTrigger = 0xF9;
inline constexpr std::int32_t kPreAmpPort = 0xFE;
inline constexpr std::int32_t kUsbPryzmControl = 0x87;  // also pulses the EM reset

// EM amplifier path (Galeth, Dexbox and USB Pryzm heads).
inline constexpr std::int32_t kEmControl = 0x80;  // bit 3 pulses, bit 7 confirms a switch
inline constexpr std::int32_t kAmpSelect = 0x8A;
inline constexpr std::int32_t kSpeedGain = 0x8B;

// The vertical clock amplitude converter of heads with J or K A/D types.
inline constexpr std::int32_t kJKAmplitudeDevice = 0x2C;
inline constexpr std::int32_t kJKAmplitudeOff = 0x10;
inline constexpr std::int32_t kJKAmplitudeFirst = 0xA0;  // four registers
// The vertical clock amplitude and pre-amplifier converter of other heads,
// which is also the EM gain converter.
inline constexpr std::int32_t kAmplitudeDevice = 0x0C;
// The amplitude and voltage converters take a channel byte, then a word of the
// write command in the top four bits and the 12-bit code below it.
inline constexpr std::uint8_t kDacCommand = 0x20;
using DacWord = std::array<std::uint8_t, 2>;
constexpr DacWord DacCodeBytes(std::int32_t code) {
  return {static_cast<std::uint8_t>(kDacCommand | ((code >> 8) & 0x0F)),
          static_cast<std::uint8_t>(code & 0xFF)};
}
// An 8-bit code in the top eight of the 12 bits.
constexpr DacWord DacCodeBytesLeftAligned(std::int32_t code) {
  return {static_cast<std::uint8_t>(kDacCommand | ((code >> 4) & 0x0F)),
          static_cast<std::uint8_t>((code << 4) & 0xF0)};
}
inline constexpr DacWord kDacFullScale = DacCodeBytes(0xFFF);
// The voltage converter (channels 0x04 and 0x08; EM clock voltage).
inline constexpr std::int32_t kVoltageDevice = 0x0D;
// The high-capacity gain converter of one head model.
inline constexpr std::int32_t kHighCapacityDevice = 0x2E;
inline constexpr std::int32_t kHighCapacityRegister = 0x03;

// The cooler's converter: the set point out, the temperature in.
inline constexpr std::int32_t kCoolerDevice = 0x4C;
inline constexpr std::int32_t kCoolerDacRegister = 0x40;

}  // namespace tarvo::head
