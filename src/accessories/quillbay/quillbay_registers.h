// The Quillbay spectrograph's I2C devices as the library drives them: the
// motor controller with its command codes and parameter registers, the status
// device with its registers and bits. The EEPROM's places are in
// eequil_eeprom_map.h.
//
// One index numbers the moving parts everywhere (the control and status flags,
// the record's per-motor arrays, the status registers): Axis below.
#pragma once

#include <array>
#include <cstdint>

namespace tarvo::accessories::quillbay {

enum Axis : int {
  kWavelengthDrive = 0,  // the grating turret
  kInputSlit = 1,
  kFilterWheel = 2,
  kFlipperMirror = 3,
  kOutputSlit = 4,
};
inline constexpr int kAxisCount = 5;
inline constexpr bool IsAxis(int axis) { return axis >= 0 && axis < kAxisCount; }

// ---- Motor controller (at the record's CommAddress, normally 16) -----------
// Every command is a one-register write of 0 to the command's code.

inline constexpr std::uint8_t kMotorController = 0x10;  // the fixed address some commands use

namespace command {
inline constexpr std::uint8_t kStop = 0x10;
inline constexpr std::uint8_t kOpenShutter = 0x40;
inline constexpr std::uint8_t kCloseShutter = 0x41;
// Homing mode m (1..4) of the wavelength drive is selected during its move by
// kHomingModeBase + 2 m (0x42, 0x44, 0x46, 0x48), sent to kMotorController.
inline constexpr std::uint8_t kHomingModeBase = 0x40;
inline constexpr int kLastHomingMode = 4;
// A move type is sent as itself for a ramped move, plus these for a move of
// one or two units.
inline constexpr std::uint8_t kOneUnitMove = 1;
inline constexpr std::uint8_t kTwoUnitMove = 2;
}  // namespace command

// The commands of one axis. The wavelength drive and the filter wheel share
// the controller's first group (parameter base 0x01), the slits and the flipper
// mirror its second (0x15).
struct AxisCommands {
  std::uint8_t First;
  std::uint8_t StepMode;
  std::uint8_t Direction;
  std::uint8_t ParameterBase;
  std::uint8_t Start;
  std::uint8_t MoveType;
};
inline constexpr std::array<AxisCommands, kAxisCount> kAxisCommands = {{
    {0x11, 0x0D, 0x0E, 0x01, 0x0F, 0x38},  // wavelength drive
    {0x25, 0x21, 0x22, 0x15, 0x23, 0x3B},  // input slit
    {0x11, 0x12, 0x13, 0x01, 0x14, 0x38},  // filter wheel
    {0x25, 0x26, 0x2F, 0x15, 0x30, 0x3B},  // flipper mirror
    {0x25, 0x3E, 0x3F, 0x15, 0x31, 0x3B},  // output slit
}};

// Parameter registers of a group from its base: three bytes each, low first.
namespace parameter {
inline constexpr std::uint8_t kStartDelay = 0;
inline constexpr std::uint8_t kDelayChange = 3;  // holds the change minus kSmallestDelayChange
inline constexpr std::uint8_t kRampSteps = 6;    // holds the ramp's steps minus 1
inline constexpr std::uint8_t kConstantSteps = 9;
}  // namespace parameter
inline constexpr std::int32_t kSmallestDelayChange = 3;

// ---- Status device (at CommAddress + 1; some operations use 0x11) ----------

inline constexpr std::uint8_t kStatusDevice = 0x11;

namespace status {
// An axis's status register: base, plus its SensorSelect flag for the axes
// that have a sensor form.
inline constexpr std::array<std::uint8_t, kAxisCount> kRegisterBase = {0x00, 0x80, 0x40, 0x60,
                                                                       0xA0};
inline constexpr std::array<bool, kAxisCount> kHasSensorForm = {true, true, false, false, true};
// The wavelength drive's sensor bits, read during its sensor seek.
inline constexpr std::uint8_t kWavelengthSensors = 0x01;
inline constexpr int kIndexHole1Bit = 0;
inline constexpr int kIndexHole2Bit = 1;
inline constexpr int kSlitHomeBit = 0;
// Busy bits: register kBusy, or kBusyViaAdapter while the USB-to-I2C adapter
// carries the bus; one mask per motor group.
inline constexpr std::uint8_t kBusy = 0xC3;
inline constexpr std::uint8_t kBusyViaAdapter = 0xC4;
inline constexpr std::uint8_t kFirstGroupBusy = 0x03;   // axes 0 and 2
inline constexpr std::uint8_t kSecondGroupBusy = 0x1C;  // axes 1, 3 and 4
inline constexpr std::uint8_t kFilterCode = 0x40;       // the filter sensor code
inline constexpr std::uint8_t kFlipper = 0x60;
inline constexpr std::uint8_t kFlipperAtPortBit = 0x01;  // clear: the mirror stands at its port
// Register kPorts + output bits both sets the accessory outputs and reads the
// accessory inputs.
inline constexpr std::uint8_t kPorts = 0x20;
inline constexpr std::uint8_t kPort3Input = 0x04;
inline constexpr std::uint8_t kNoAccessory = 0x08;  // clear: an accessory is plugged in
// Told on a change of the bus's carrier: register 0 followed by one of these.
inline constexpr std::uint8_t kInterfaceSelect = 0x00;
inline constexpr std::uint8_t kCameraBus = 0xC7;
inline constexpr std::uint8_t kAdapterBus = 0xC4;
}  // namespace status

// The presence test of each axis: a status register and the bit that is clear
// when the part is fitted.
struct PresenceTest {
  std::uint8_t Register;
  std::uint8_t Mask;
};
inline constexpr std::array<PresenceTest, kAxisCount> kPresenceTests = {{
    {0x01, 0x04},
    {0x81, 0x02},
    {0x40, 0x01},
    {0x60, 0x02},
    {0xA1, 0x02},
}};
inline constexpr int kAccessoryDevice = 5;  // IsPresent's number for the accessory port

// The accessory outputs' bits, ports 0, 1 and 2; port 3 is an input.
inline constexpr std::array<std::uint32_t, 3> kPortBits = {0x01, 0x02, 0x10};
inline constexpr int kInputPort = 3;

}  // namespace tarvo::accessories::quillbay
