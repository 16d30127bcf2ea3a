// The six-position filter wheel. The status device reports a sensor code for
// the position the wheel stands at; positions are reached by step counts from
// position 1, which a home search finds.
#include <algorithm>

#include "accessories/quillbay/eequil_eeprom_map.h"
#include "accessories/quillbay/quillbay.h"
#include "accessories/quillbay/quillbay_registers.h"
#include "accessories/quillbay/quillbay_store.h"
#include "accessories/quillbay/quillbay_waits.h"

namespace tarvo::accessories {

namespace {

using namespace quillbay;

constexpr int kPositions = kQuillbayFilterCount;
// With no configuration the wheel's position is taken as none of its own, so
// that a change of filter homes it first.
constexpr std::int32_t kNoStoredFilter = kPositions + 1;
// Moves off position 1 at the start of a home search; some twenty turns of the
// wheel before it gives up.
constexpr std::int32_t kLeaveHomeSteps = 200;
constexpr int kLeaveHomeMoves = 1000;
constexpr std::size_t kLabelLength = 9;

bool IsPosition(std::int32_t position) { return position >= 1 && position <= kPositions; }

}  // namespace

int Quillbay::ReadFilterSensor(int& position) {
  if (Record->I2CWrite(kStatusDevice, status::kFilterCode, 0) != ST_SUCCESS) return kFailed;
  std::uint8_t code = 0;
  if (Record->I2CRead(kStatusDevice, status::kFilterCode, code) != ST_SUCCESS) return kFailed;
  position = 0;
  for (int i = 0; i < kPositions; ++i) {
    if (Record->FilterSensorBits[static_cast<std::size_t>(i)] == code) position = i + 1;
  }
  return kDone;
}

int Quillbay::HomeFilterWheel() {
  FilterControl[kDirection] = 1;
  int position = 0;
  if (ReadFilterSensor(position) != kDone) return kFailed;
  for (int moves = 0; position == 1; ++moves) {
    if (moves >= kLeaveHomeMoves || Move(kFilterWheel, kLeaveHomeSteps, 0) != kDone ||
        WaitUntilIdle(kFilterWheel) != kDone || ReadFilterSensor(position) != kDone) {
      return kFailed;
    }
  }
  const std::int64_t turn = 2 * std::int64_t{Record->MaxSteps[kFilterWheel]};
  if (Move(kFilterWheel, static_cast<std::int32_t>(std::min<std::int64_t>(turn, 0xFFFFFF)), 0) !=
      kDone) {
    return kFailed;
  }
  const MoveDeadline deadline;
  while (position != 1) {
    if (deadline.Expired() || ReadFilterSensor(position) != kDone) {
      Record->I2CWrite(kMotorController, command::kStop, 0);
      return kFailed;
    }
    MoveDeadline::Pause();
  }
  Record->I2CWrite(kMotorController, command::kStop, 0);
  const std::int32_t offset = Record->FilterResetOffset;
  if ((offset != 0 && Move(kFilterWheel, offset, 0) != kDone) ||
      WaitUntilIdle(kFilterWheel) != kDone) {
    return kFailed;
  }
  return StoreInteger(store::CurrentFilter(), 1) ? kDone : kFailed;
}

// The wheel turns one way only: a lower position, position 1, or a wheel that
// does not stand where the store says is reached from home.
int Quillbay::SetFilter(int position) {
  if (!IsPosition(position)) return kFailed;
  std::int32_t stored = kNoStoredFilter;
  if (HasConfiguration() && !LoadInteger(store::CurrentFilter(), stored)) return kFailed;
  int sensed = 0;
  if (ReadFilterSensor(sensed) != kDone) return kFailed;
  if (position < stored || position == 1 || stored != sensed || !IsPosition(stored)) {
    HomeFilterWheel();
    stored = 1;
  }
  FilterControl[kDirection] = 1;
  const EEQuilData::PerFilter<std::int32_t>& delta = Record->FilterDelta;
  const std::int32_t steps =
      delta[static_cast<std::size_t>(position - 1)] - delta[static_cast<std::size_t>(stored - 1)];
  // The wheel may already stand at the filter asked for.
  if ((steps != 0 && Move(kFilterWheel, steps, 0) != kDone) ||
      WaitUntilIdle(kFilterWheel) != kDone) {
    return kFailed;
  }
  if (ReadFilterSensor(sensed) != kDone || sensed != position) return kFailed;
  return StoreInteger(store::CurrentFilter(), position) ? kDone : kFailed;
}

int Quillbay::GetNumberFilters(int& count) {
  count = kPositions;
  return kDone;
}

int Quillbay::GetFilterLabel(int position, std::string& label) {
  if (position < 1 || position > std::min(Record->NoFilters, kPositions)) return kFailed;
  label = Record->FilterLabel[static_cast<std::size_t>(position - 1)];
  return kDone;
}

// The label goes to the EEPROM whatever the configuration's source, without
// lifting the write protection first.
int Quillbay::SetFilterLabel(int position, const std::string& label) {
  if (position < 1 || position > std::min(Record->NoFilters, kPositions)) return kFailed;
  std::string& kept = Record->FilterLabel[static_cast<std::size_t>(position - 1)];
  kept = label.substr(0, kLabelLength);
  const auto reg =
      static_cast<std::uint8_t>(eequil::kFilterLabels + eequil::kFilterLabelWidth * (position - 1));
  return Record->WriteTextVerified(kept, kept.size() + 1, Record->BankAddress(eequil::kFilterBank),
                                   reg) == kDone
             ? kDone
             : kFailed;
}

}  // namespace tarvo::accessories
