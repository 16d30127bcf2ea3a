// The simulated Quillbay's motor controller: the command sequence of a move,
// the axes' motion while the status device is read, and the sensors.
#include <algorithm>
#include <cstdlib>

#include "accessories/quillbay/sim_quillbay.h"

namespace tarvo::sim {

namespace {

// Per axis, the controller's command codes.
struct AxisCommands {
  int group;
  std::uint8_t stepMode;
  std::uint8_t direction;
  std::uint8_t start;
};
constexpr std::array<AxisCommands, SimQuillbay::kAxes> kAxisCommands = {{
    {0, 0x0D, 0x0E, 0x0F},  // wavelength drive
    {1, 0x21, 0x22, 0x23},  // input slit
    {0, 0x12, 0x13, 0x14},  // filter wheel
    {1, 0x26, 0x2F, 0x30},  // flipper mirror
    {1, 0x3E, 0x3F, 0x31},  // output slit
}};

// Per group, the first command, the first parameter register (start delay,
// delay change - 3, ramp steps - 1, constant steps; three bytes each) and the
// move type (+ 0 ramped, + 1 one unit, + 2 two units).
struct GroupCommands {
  std::uint8_t first;
  std::uint8_t parameters;
  std::uint8_t moveType;
  std::uint8_t busyBits;
};
constexpr std::array<GroupCommands, 2> kGroupCommands = {{
    {0x11, 0x01, 0x38, 0x03},
    {0x25, 0x15, 0x3B, 0x1C},
}};
constexpr std::array<std::uint8_t, SimQuillbay::kAxes> kBusyBit = {0x01, 0x04, 0x02, 0x08, 0x10};
constexpr std::size_t kParameterBytes = 12;
constexpr std::size_t kRampParameter = 6;
constexpr std::size_t kConstantParameter = 9;

constexpr std::uint8_t kStop = 0x10;
constexpr std::uint8_t kOpenShutter = 0x40;
constexpr std::uint8_t kCloseShutter = 0x41;
constexpr std::uint8_t kFirstHomingMode = 0x42;  // modes 1 to 4 at 0x42, 0x44, 0x46, 0x48
constexpr std::uint8_t kLastHomingMode = 0x48;

constexpr int kStepsPerRead = 1000;
constexpr int kBusyReadsAfterStart = 2;

// Geometry (steps; quillbay_sim_control.h).
constexpr std::int32_t kWaveTurn = 480000;
constexpr std::int32_t kHole1First = kWaveTurn - 4000;  // -4000 .. -1001 within a turn
constexpr std::int32_t kHole1Last = kWaveTurn - 1001;
constexpr std::int32_t kHole2Period = 2000;
constexpr std::int32_t kHole2Width = 50;
constexpr std::int32_t kSlitLowStop = -500;
constexpr std::int32_t kSlitHighStop = 5000;
constexpr std::int32_t kFilterTurn = 4800;
constexpr std::int32_t kFilterSpacing = 800;
constexpr std::int32_t kFilterWindow = 160;
constexpr std::array<std::uint8_t, 6> kFilterCodes = {8, 10, 2, 6, 4, 12};
constexpr std::int32_t kFlipperTravel = 80;

std::int32_t Modulo(std::int64_t value, std::int32_t period) {
  const std::int64_t m = value % period;
  return static_cast<std::int32_t>(m < 0 ? m + period : m);
}

std::uint32_t Unsigned24(std::span<const std::uint8_t> bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16;
}

// Where an axis can go: the slits and the flipper have end stops.
std::int32_t WithinStops(int axis, std::int64_t position) {
  switch (axis) {
    case 1:
    case 4:
      return static_cast<std::int32_t>(
          std::clamp<std::int64_t>(position, kSlitLowStop, kSlitHighStop));
    case 3:
      return static_cast<std::int32_t>(std::clamp<std::int64_t>(position, 0, kFlipperTravel));
    default:
      return static_cast<std::int32_t>(position);
  }
}

}  // namespace

bool SimQuillbay::Command(std::uint8_t reg, std::uint8_t value) {
  controllerLog_.emplace_back(reg, value);
  for (std::size_t g = 0; g < groups_.size(); ++g) {
    const GroupCommands& codes = kGroupCommands[g];
    Group& group = groups_[g];
    if (reg >= codes.parameters && reg < codes.parameters + kParameterBytes) {
      group.parameters[reg - codes.parameters] = value;
      return true;
    }
    if (reg == codes.first) {
      group = Group{true, std::nullopt, group.parameters};
      for (int a = 0; a < kAxes; ++a) {
        if (kAxisCommands[Index(a)].group == static_cast<int>(g)) {
          axes_[Index(a)].forward = false;
          axes_[Index(a)].stepMode = false;
        }
      }
      return true;
    }
    if (reg >= codes.moveType && reg <= codes.moveType + 2) {
      group.units = reg - codes.moveType;
      return true;
    }
  }
  for (int a = 0; a < kAxes; ++a) {
    const AxisCommands& codes = kAxisCommands[Index(a)];
    if (reg == codes.stepMode) {
      axes_[Index(a)].stepMode = true;
      return true;
    }
    if (reg == codes.direction) {
      axes_[Index(a)].forward = true;
      return true;
    }
    if (reg == codes.start) return Start(a);
  }
  if (reg == kStop) {
    for (Axis& axis : axes_) {
      axis.remaining = 0;
      axis.busyReads = 0;
    }
    return true;
  }
  if (reg == kOpenShutter || reg == kCloseShutter) {
    shutterOpen_ = reg == kOpenShutter;
    return true;
  }
  if (reg >= kFirstHomingMode && reg <= kLastHomingMode && (reg - kFirstHomingMode) % 2 == 0) {
    homingMode_ = static_cast<std::uint8_t>((reg - kFirstHomingMode) / 2 + 1);
    return true;
  }
  return false;
}

// A start is taken after the group's first command and a move type, while
// no axis of the group moves. The wavelength drive's step-mode command selects
// double steps; the other axes' select single steps.
bool SimQuillbay::Start(int a) {
  const AxisCommands& codes = kAxisCommands[Index(a)];
  Group& group = groups_[Index(codes.group)];
  if (!group.armed || !group.units || (BusyBits() & kGroupCommands[Index(codes.group)].busyBits)) {
    return false;
  }
  std::int64_t units = *group.units;
  if (units == 0) {
    const std::span<const std::uint8_t> p(group.parameters);
    units = 2 * (static_cast<std::int64_t>(Unsigned24(p.subspan(kRampParameter, 3))) + 1) + 1 +
            Unsigned24(p.subspan(kConstantParameter, 3));
  }
  Axis& axis = axes_[Index(a)];
  const bool doubleStep = (a == 0) == axis.stepMode;
  const std::int64_t steps = units * (doubleStep ? 2 : 1);
  axis.remaining = axis.forward ? steps : -steps;
  axis.busyReads = kBusyReadsAfterStart;
  ++axis.starts;
  group.armed = false;
  group.units.reset();
  return true;
}

bool SimQuillbay::Running(int axis) const {
  const Axis& a = axes_[Index(axis)];
  return a.remaining != 0 || a.busyReads > 0;
}

std::uint8_t SimQuillbay::BusyBits() const {
  std::uint8_t bits = 0;
  for (int a = 0; a < kAxes; ++a) {
    if (Running(a)) bits |= kBusyBit[Index(a)];
  }
  return bits;
}

// Each running axis moves on, stopping where its sensor reading changes.
void SimQuillbay::Advance() {
  for (int a = 0; a < kAxes; ++a) {
    Axis& axis = axes_[Index(a)];
    const int direction = axis.remaining > 0 ? 1 : -1;
    for (int step = 0; step < kStepsPerRead && axis.remaining != 0; ++step) {
      const std::uint8_t before = SensorAt(a, axis.position);
      axis.position = WithinStops(a, static_cast<std::int64_t>(axis.position) + direction);
      axis.remaining -= direction;
      if (SensorAt(a, axis.position) != before) break;
    }
  }
}

// A started move reads as busy for its first few reads, however short it is.
void SimQuillbay::CountRead() {
  for (Axis& axis : axes_) {
    if (axis.busyReads > 0) --axis.busyReads;
  }
}

void SimQuillbay::Settle() {
  for (int a = 0; a < kAxes; ++a) {
    Axis& axis = axes_[Index(a)];
    axis.position = WithinStops(a, axis.position + axis.remaining);
    axis.remaining = 0;
    axis.busyReads = 0;
  }
}

void SimQuillbay::SetPosition(int axis, std::int32_t steps) {
  Axis& a = axes_[Index(axis)];
  a.position = WithinStops(axis, steps);
  a.remaining = 0;
  a.busyReads = 0;
}

void SimQuillbay::StickSensor(int axis, bool on) {
  Axis& a = axes_[Index(axis)];
  a.stuckSensor.reset();
  if (on) a.stuckSensor = SensorAt(axis, a.position);
}

std::uint8_t SimQuillbay::Sensor(int axis) const {
  const Axis& a = axes_[Index(axis)];
  return a.stuckSensor.value_or(SensorAt(axis, a.position));
}

// The sensor form of an axis's status (filter wheel: its code; flipper: its
// port register), with the bit that tells an absent axis.
std::uint8_t SimQuillbay::SensorAt(int axis, std::int32_t position) const {
  const bool absent = !present_[Index(axis)];
  switch (axis) {
    case 0: {
      const std::int32_t turn = Modulo(position, kWaveTurn);
      const bool inHole1 = turn >= kHole1First && turn <= kHole1Last;
      const bool inHole2 = Modulo(position, kHole2Period) >= kHole2Period - kHole2Width;
      return static_cast<std::uint8_t>((inHole1 ? 0 : 0x01) | (inHole2 ? 0x02 : 0) |
                                       (absent ? 0x04 : 0));
    }
    case 1:
    case 4:
      return static_cast<std::uint8_t>((position >= 0 ? 0x01 : 0) | (absent ? 0x02 : 0));
    case 2: {
      std::uint8_t code = 0;
      for (std::size_t i = 0; i < kFilterCodes.size(); ++i) {
        const std::int32_t from = static_cast<std::int32_t>(i) * kFilterSpacing - kFilterWindow;
        if (Modulo(static_cast<std::int64_t>(position) - from, kFilterTurn) < 2 * kFilterWindow) {
          code = kFilterCodes[i];
        }
      }
      return static_cast<std::uint8_t>(code | (absent ? 0x01 : 0));
    }
    default: {
      const bool portTrue = position >= kFlipperTravel / 2;
      return static_cast<std::uint8_t>((portTrue ? 0 : 0x01) | (absent ? 0x02 : 0));
    }
  }
}

}  // namespace tarvo::sim
