// The program's acquisition commands: the acquisition block (7), the row-event
// table (9), the gate flag (25, in card_program.cpp), start (8) and abort (21).
#include <algorithm>

#include "card_program.h"
#include "card_replies.h"

namespace tarvo::sim {
namespace {

constexpr std::uint32_t kAcquisitionBlockBytes = 4 * block::kWords;

}  // namespace

Response CardProgram::StoreAcquisitionBlock(const CommandWords& command,
                                            std::span<const std::uint32_t> data) {
  acquisition_block_.reset();
  if (command[1] != kAcquisitionBlockBytes || data.size() != block::kWords) {
    return Refuse(command[0], refusal::kBadSetUp);
  }
  AcquisitionBlock words{};
  std::copy(data.begin(), data.end(), words.begin());
  acquisition_block_ = words;
  return Answer(Accept(command[0]));
}

// A table is checked against the frame geometry once more when the card starts.
Response CardProgram::StoreRowTable(const CommandWords& command,
                                    std::span<const std::uint32_t> data) {
  row_table_words_.assign(data.begin(), data.end());
  row_table_read_mode_ = command[2];
  row_table_ = std::nullopt;
  if (command[1] % 4 != 0) return Refuse(command[0], refusal::kBadSetUp);
  std::optional<RowTable> table = ParseRowTable(data);
  std::optional<FrameGeometry> geometry = Geometry();
  if (!table || (geometry && !FitsFrame(*table, *geometry))) {
    return Refuse(command[0], refusal::kBadSetUp);
  }
  row_table_ = std::move(table);
  return Answer(Accept(command[0]));
}

// The card needs the whole set-up, and DMAs only into the buffers the driver mapped.
Response CardProgram::StartAcquisition(const CommandWords& command) {
  std::optional<FrameGeometry> geometry = Geometry();
  bool ready = geometry && geometry->Plausible() && acquisition_block_ &&
               (*acquisition_block_)[block::kImages] != 0 && row_table_ &&
               FitsFrame(*row_table_, *geometry) && row_table_->Pixels() != 0;
  if (!ready || !acquisition_.IsDmaPair(command[1], command[2])) {
    return Refuse(command[0], refusal::kBadSetUp);
  }
  AcquisitionPlan plan{*geometry, *acquisition_block_, *row_table_};
  if (head_.Present()) plan.head = &head_;
  acquisition_.StartCard(std::move(plan), {command[1], command[2]});
  return Answer(Accept(command[0]));
}

Response CardProgram::AbortAcquisition(const CommandWords& command) {
  acquisition_.StopCard();
  return Answer(Accept(command[0]));
}

std::optional<FrameGeometry> CardProgram::Geometry() const {
  if (!parameter_block_) return std::nullopt;
  const std::array<std::int32_t, 6>& b = *parameter_block_;
  return FrameGeometry{b[0], b[1], b[2], b[3], b[4], b[5]};
}

void CardProgram::ForgetAcquisition() {
  acquisition_.StopCard();
  acquisition_block_.reset();
  row_table_words_.clear();
  row_table_.reset();
  row_table_read_mode_ = 0;
  gate_flag_ = 0;
}

void CardProgram::Report(TarvoSimAcquisitionState& state) const {
  state.block_set = acquisition_block_ ? 1 : 0;
  if (acquisition_block_)
    std::copy(acquisition_block_->begin(), acquisition_block_->end(), state.block);
  state.gate_flag = gate_flag_;
  state.row_table_read_mode = row_table_read_mode_;
  state.row_table_accepted = row_table_ ? 1 : 0;
}

}  // namespace tarvo::sim
