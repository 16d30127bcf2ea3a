#include "sim_generators.h"

#include <fmt/format.h>

#include <cctype>
#include <charconv>
#include <cmath>

#include "gpib_sim_control.h"

namespace tarvo::sim {
namespace {

constexpr int kNotUnderstood = 1;
constexpr char kIdentity[] = "Tarvo simulated delay generator,SIM-DDG,0001,1.0";

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

// A number that fills `text` exactly.
bool ParseDouble(std::string_view text, double& value) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

bool ParseInt(std::string_view text, long long& value) {
  text = Trim(text);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::int64_t SecondsToPs(double seconds) { return std::llround(seconds * 1e12); }

}  // namespace

void SimGenerator::Receive(std::string_view message) {
  while (!message.empty()) {
    const std::size_t cut = message.find('\n');
    Command(Trim(message.substr(0, cut)));
    if (cut == std::string_view::npos) break;
    message.remove_prefix(cut + 1);
  }
}

void SimGenerator::Command(std::string_view line) {
  if (line.empty()) return;
  switch (model_) {
    case TARVO_SIM_GPIB_DT:
      return DtCommand(line);
    case TARVO_SIM_GPIB_START_END:
      return StartEndCommand(line);
    default:
      return ScpiCommand(line);
  }
}

void SimGenerator::SetDelay(std::int64_t ps) {
  delay_ps_ = ps;
  if (delays_.empty() || delays_.back() != ps) delays_.push_back(ps);
}

// "DT a,b,t": channel a lies t seconds after channel b. The gate opens at
// channel 5 (after 1) and is as wide as channel 6 lies after 5.
void SimGenerator::DtCommand(std::string_view line) {
  const std::string upper = Upper(line);
  if (upper == "ES") {
    answer_ += fmt::format("{}\r\n", error_status_);
    error_status_ = 0;
    return;
  }
  if (upper.rfind("DT ", 0) != 0) {
    error_status_ |= kNotUnderstood;
    return;
  }
  std::string_view args = std::string_view(upper).substr(3);
  const std::size_t c1 = args.find(',');
  const std::size_t c2 = c1 == std::string_view::npos ? c1 : args.find(',', c1 + 1);
  long long channel = 0;
  long long reference = 0;
  double seconds = 0.0;
  if (c2 == std::string_view::npos || !ParseInt(args.substr(0, c1), channel) ||
      !ParseInt(args.substr(c1 + 1, c2 - c1 - 1), reference) ||
      !ParseDouble(args.substr(c2 + 1), seconds)) {
    error_status_ |= kNotUnderstood;
    return;
  }
  if (channel == 5 && reference == 1) SetDelay(SecondsToPs(seconds));
  if (channel == 6 && reference == 5) width_ps_ = SecondsToPs(seconds);
}

// "C" or "D" alone selects the gate's start or end; "C<ns>" and "D<ns>" set it.
void SimGenerator::StartEndCommand(std::string_view line) {
  const std::string upper = Upper(line);
  if (upper == "ES") {
    answer_ += fmt::format("{}\r\n", error_status_);
    error_status_ = 0;
    return;
  }
  if (upper == "C" || upper == "D") return;
  long long ns = 0;
  if ((upper[0] != 'C' && upper[0] != 'D') || !ParseInt(std::string_view(upper).substr(1), ns)) {
    error_status_ |= kNotUnderstood;
    return;
  }
  if (upper[0] == 'C') {
    SetDelay(ns * 1000);
  } else {
    end_ns_ = ns;
  }
  width_ps_ = end_ns_ * 1000 - delay_ps_;
}

void SimGenerator::ScpiCommand(std::string_view line) {
  const std::string upper = Upper(line);
  if (upper == "*IDN?") {
    answer_ += std::string(kIdentity) + "\n";
    return;
  }
  const std::size_t blank = upper.find(' ');
  const std::string header = upper.substr(0, blank);
  double seconds = 0.0;
  if (blank == std::string::npos || !ParseDouble(std::string_view(upper).substr(blank), seconds)) {
    return;  // a malformed command is dropped, as SCPI instruments do
  }
  if (header == ":PULSE1:DELAY") SetDelay(SecondsToPs(seconds));
  if (header == ":PULSE1:WIDTH") width_ps_ = SecondsToPs(seconds);
}

}  // namespace tarvo::sim
