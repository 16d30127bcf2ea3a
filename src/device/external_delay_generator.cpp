#include "device/external_delay_generator.h"

#include <array>
#include <string>

#include "device/delay_generator_commands.h"

namespace tarvo {
namespace {

constexpr std::int32_t kInterfaceBoard = 0;  // the interface that is cleared first
constexpr std::int64_t kPsPerNs = 1000;
constexpr double kSecondsPerPs = 1e-12;

GpibResult SendText(GpibBus& bus, const ExternalGenerator& g, const std::string& text) {
  return bus.Send(g.board, g.address, text, gpib::kEndWithNewline);
}

GpibResult Remote(GpibBus& bus, std::int32_t board, std::uint16_t address) {
  const std::array<std::uint16_t, 2> list{address, gpib::kNoAddress};
  return bus.EnableRemote(board, list);
}

// Asks for the error status and takes the answer off the bus; what it says is
// not acted on.
void QueryErrorStatus(GpibBus& bus, const ExternalGenerator& g) {
  SendText(bus, g, ddg_command::kErrorStatusQuery);
  std::array<std::uint8_t, ddg_command::kErrorStatusBytes> answer{};
  bus.Receive(g.board, g.address, answer, gpib::kStopAtEnd);
}

}  // namespace

bool IsOnGpib(std::int32_t board, std::int32_t address) { return board >= 0 && address >= 1; }

void ProgramGateAtStart(GpibBus& bus, const ExternalGenerator& g, std::int64_t delayPs,
                        std::int64_t widthPs) {
  bus.SendIFC(kInterfaceBoard);
  Remote(bus, g.board, g.address);
  switch (g.type) {
    case kDG535:
      SendText(bus, g, ddg_command::DelayPs(delayPs));
      SendText(bus, g, ddg_command::WidthPs(widthPs));
      QueryErrorStatus(bus, g);
      break;
    case k9650A:
      SendText(bus, g, ddg_command::GateStartNs(delayPs / kPsPerNs));
      SendText(bus, g, ddg_command::GateEndNs((delayPs + widthPs) / kPsPerNs));
      QueryErrorStatus(bus, g);
      break;
    case kScpiGenerator:
      SendText(bus, g, ddg_command::ScpiDelay(static_cast<double>(delayPs) * kSecondsPerPs));
      SendText(bus, g, ddg_command::ScpiWidth(static_cast<double>(widthPs) * kSecondsPerPs));
      break;
    default:
      break;
  }
}

void StepGateOnBus(GpibBus& bus, const ExternalGenerator& g, std::int64_t delayPs,
                   std::int64_t widthPs) {
  switch (g.type) {
    case kDG535:
      SendText(bus, g, ddg_command::DelayPs(delayPs));
      QueryErrorStatus(bus, g);
      break;
    case k9650A:
      SendText(bus, g, ddg_command::GateStartNs(delayPs / kPsPerNs));
      SendText(bus, g, ddg_command::GateEndNs(delayPs / kPsPerNs + widthPs / kPsPerNs));
      QueryErrorStatus(bus, g);
      break;
    case kScpiGenerator:
      SendText(bus, g, ddg_command::ScpiDelay(static_cast<double>(delayPs) * kSecondsPerPs));
      break;
    default:
      break;
  }
}

bool SendGateNs(GpibBus& bus, std::int32_t board, std::uint16_t address, std::int64_t delayNs,
                std::int64_t widthNs) {
  const ExternalGenerator g{board, address, kDG535};
  if (bus.SendIFC(kInterfaceBoard).Failed()) return false;
  if (Remote(bus, board, address).Failed()) return false;
  if (SendText(bus, g, ddg_command::DelayNs(delayNs)).Failed()) return false;
  return !SendText(bus, g, ddg_command::WidthNs(widthNs)).Failed();
}

}  // namespace tarvo
