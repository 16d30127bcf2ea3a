// The simulated delay generators on the GPIB bus: each takes the texts of its
// model, holds a gate, and queues its answers for the bus to read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvo::sim {

class SimGenerator {
 public:
  explicit SimGenerator(int model) : model_(model) {}

  // One message as it came over the bus (lines separated by newlines).
  void Receive(std::string_view message);

  std::int64_t DelayPs() const { return delay_ps_; }
  std::int64_t WidthPs() const { return width_ps_; }
  const std::vector<std::int64_t>& Delays() const { return delays_; }
  // The answer waiting to be read; reading takes bytes off its front.
  std::string& Answer() { return answer_; }

 private:
  void Command(std::string_view line);
  void DtCommand(std::string_view line);
  void StartEndCommand(std::string_view line);
  void ScpiCommand(std::string_view line);
  void SetDelay(std::int64_t ps);

  int model_;
  std::int64_t delay_ps_ = 0;
  std::int64_t width_ps_ = 0;
  std::int64_t end_ns_ = 0;  // model 1 keeps the gate's end
  int error_status_ = 0;     // bit 0: a command was not understood
  std::vector<std::int64_t> delays_;
  std::string answer_;
};

}  // namespace tarvo::sim
