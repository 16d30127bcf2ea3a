// The program's single settings: the auxiliary ports (11, 12), the shutter word
// (22), the baseline clamp (36), the PCI mode (37) and command 23. The card keeps
// what they set; nothing else depends on them.
#include "card_program.h"
#include "card_replies.h"

namespace tarvo::sim {

bool CardProgram::SetAuxInput(std::uint32_t port, std::uint32_t state) {
  if (port < 1 || port > kAuxPorts) return false;
  aux_inputs_[port - 1] = state;
  return true;
}

Response CardProgram::AuxPort(const CommandWords& command) {
  std::uint32_t port = command[1];
  if (port < 1 || port > kAuxPorts) return Refuse(command[0], refusal::kNotAvailable);
  if (command[0] == cmd::kInAuxPort) return Answer(Accept(command[0], aux_inputs_[port - 1]));
  aux_outputs_[port - 1] = command[2];
  return Answer(Accept(command[0]));
}

Response CardProgram::StoreShutterWord(const CommandWords& command) {
  shutter_ = {command[1], command[2], command[3]};
  return Answer(Accept(command[0]));
}

Response CardProgram::StoreSetting(const CommandWords& command) {
  if (command[0] == cmd::kBaselineClamp) baseline_clamp_ = command[1];
  if (command[0] == cmd::kPciMode) pci_mode_ = {command[1], command[2]};
  return Answer(Accept(command[0]));
}

}  // namespace tarvo::sim
