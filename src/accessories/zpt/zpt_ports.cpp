// The expander ports. The first generation takes the port's six output bits
// with the port's base in one byte at the expander's address; the second takes
// one command character per port at the next address, and answers the port's
// inputs there.
#include "accessories/zpt/zpt_control.h"

namespace tarvo::accessories {

namespace {

using namespace zpt_status;
using namespace zpt_line;

std::uint8_t PortBase(ZPTControl::PortId id) {
  switch (id) {
    case ZPTControl::PortId::k1:
      return 0x40;
    case ZPTControl::PortId::k2:
      return 0x80;
    case ZPTControl::PortId::k4:
      return 0x00;
    default:
      return 0xC0;
  }
}

// The second generation's command character for the port.
std::uint8_t PortCommand(ZPTControl::PortId id, const ZPTControl::Port& port) {
  switch (id) {
    case ZPTControl::PortId::k1:
      return port.Out[kSensorEnable] == 1 ? 0x21 : 0x20;
    case ZPTControl::PortId::k2:
      return port.Out[kSensorEnable] == 1 ? 0x01 : 0x00;
    case ZPTControl::PortId::k4:
      return port.Out[kStepLine] == 1 ? 0x41 : 0x40;
    default:
      return 0x60;
  }
}

}  // namespace

std::int32_t ZPTControl::WritePort(PortId id) {
  const Port& port = PortOf(id);
  std::uint8_t byte = 0;
  std::int32_t device = expanderAddress_;
  if (Stepper()) {
    byte = PortCommand(id, port);
    device += 1;
  } else {
    byte = static_cast<std::uint8_t>(port.Bits() + PortBase(id));
  }
  const std::array<std::uint8_t, 1> data{byte};
  return controller_.AccessoryI2CBurstWrite(device, data) == ST_SUCCESS ? kDone : kFailed;
}

std::int32_t ZPTControl::ReadPort(PortId id) {
  if (WritePort(id) != kDone) return kFailed;
  std::array<std::uint8_t, 1> data{};
  const std::int32_t device = Stepper() ? expanderAddress_ + 1 : expanderAddress_;
  if (controller_.AccessoryI2CBurstRead(device, data) != ST_SUCCESS) return kFailed;
  Port& port = PortOf(id);
  for (std::size_t i = 0; i < port.In.size(); ++i) port.In[i] = (data[0] >> i) & 1u;
  return kDone;
}

std::int32_t ZPTControl::SwitchSensors(PortId id, std::uint8_t on) {
  PortOf(id).Out[kSensorEnable] = on;
  return WritePort(id);
}

// The level is the second of two readings, each with the sensors switched on.
std::int32_t ZPTControl::ReadSensor(int sensor, std::uint8_t& level, Motor motor) {
  if (sensor != 1 && sensor != 2) return kFailed;
  Port& port = PortOf(motor);
  const PortId id = motor == Motor::kAperture ? PortId::k1 : PortId::k2;
  for (int reading = 0; reading < 2; ++reading) {
    port.Out[kSensorEnable] = 1;
    if (ReadPort(id) != kDone) return kFailed;
    level = port.In[static_cast<std::size_t>(sensor - 1)];
  }
  return kDone;
}

}  // namespace tarvo::accessories
