// The host-command exchange and the single commands of the controller's set-up.
#include <algorithm>

#include "controller/mailbox_exchange.h"
#include "controller/micro.h"
#include "platform/byte_order.h"

namespace tarvo {
namespace {

using namespace host_command;

constexpr std::size_t kControllerCardModelChars = 10;

}  // namespace

std::string Micro::StatusMessage(TarvoStatus status) {
  return status == ST_SUCCESS ? std::string() : std::string("Unknown error");
}

TarvoStatus Micro::SendHostCommand(const HostWords& cmd, HostWords& reply) {
  return Exchange(cmd, reply, std::nullopt);
}

TarvoStatus Micro::SendHostCommand(const HostWords& cmd, HostWords& reply,
                                   std::span<std::uint8_t> data) {
  return Exchange(cmd, reply, data);
}

TarvoStatus Micro::Exchange(const HostWords& cmd, HostWords& reply,
                            std::optional<std::span<std::uint8_t>> data) {
  if (identity.IsUsb) return ST_SUCCESS;  // a USB camera has no controller program
  if (!driverOpen_) return ST_HARDWARE_ERROR;
  std::lock_guard lock(hostCommandLock_);
  MailboxExchange exchange(*device_, HostCommandTimeoutMs);
  return exchange.Run(cmd, reply, data);
}

// The frame geometry, as six little-endian words.
TarvoStatus Micro::SendParameterBlock(const std::array<std::int32_t, 6>& block) {
  std::array<std::uint8_t, 24> bytes{};
  for (std::size_t i = 0; i < block.size(); ++i) {
    PutLittleEndian(bytes, 4 * i, static_cast<std::uint32_t>(block[i]));
  }
  HostWords reply{};
  return SendHostCommand({kParameterBlock, bytes.size(), 0, 0}, reply, bytes);
}

// The device keeps the mode too (its event thread steps the gate in mode 5),
// whatever the controller program answered.
TarvoStatus Micro::SetControllerMode(std::int32_t mode) {
  HostWords reply{};
  const TarvoStatus status =
      SendHostCommand({kControllerMode, static_cast<std::uint32_t>(mode), 0, 0}, reply);
  device_->SetControllerMode(mode);
  return status;
}

// Up to the text's terminator, at most 10 characters.
void Micro::SetControllerCardModel(std::string_view text) {
  text = text.substr(0, std::min(text.find('\0'), kControllerCardModelChars));
  identity.ControllerCardModel.assign(text);
}

}  // namespace tarvo
