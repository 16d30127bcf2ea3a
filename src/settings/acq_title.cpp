// The file title composer of AcqData.
#include <algorithm>
#include <ctime>

#include <fmt/format.h>

#include "platform/system.h"
#include "settings/acq_data.h"

namespace tarvo {
namespace {

// An int32 has at most ten digits; more would only add zeros.
constexpr int kMaxTitleDigits = 10;

std::string DateText(const std::optional<std::tm>& localTime) {
  if (!localTime) return "Unknown date";
  return fmt::format("{:04d}-{:02d}-{:02d}", localTime->tm_year + 1900, localTime->tm_mon + 1,
                     localTime->tm_mday);
}

// The time with '.' separators, so that the title can name a file.
std::string TimeText(const std::optional<std::tm>& localTime) {
  if (!localTime) return "Unknown time";
  return fmt::format("{:02d}.{:02d}.{:02d}", localTime->tm_hour, localTime->tm_min,
                     localTime->tm_sec);
}

std::optional<std::tm> LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  // std::localtime shares one result buffer per process; it is copied at once.
  const std::tm* local = now == static_cast<std::time_t>(-1) ? nullptr : std::localtime(&now);
  if (local == nullptr) return std::nullopt;
  return *local;
}

}  // namespace

std::string AcqData::ComposeTitle() const {
  return ComposeTitle(LocalTimeNow(), platform::ComputerName());
}

std::string AcqData::ComposeTitle(const std::optional<std::tm>& localTime,
                                  const std::optional<std::string>& computerName) const {
  const auto wanted = [this](TitleElement element) { return TitleFlags[element] != 0; };
  std::string title = TitleText;
  const auto append = [&title, this](std::string_view element) {
    title += TitleSeparator;
    title += element;
  };
  if (wanted(kTitleUserText)) append(UserText);
  if (wanted(kTitleComputerName)) append(computerName.value_or("Unknown computer"));
  if (wanted(kTitleHeadModel)) append(HeadModel);
  if (wanted(kTitleDate)) append(DateText(localTime));
  if (wanted(kTitleTime)) append(TimeText(localTime));
  if (wanted(kTitleNumber)) {
    const int digits = std::clamp(TitleDigits, 1, kMaxTitleDigits);
    append(fmt::format("{:0{}d}", TitleNumber, digits));
  }
  return title;
}

}  // namespace tarvo
