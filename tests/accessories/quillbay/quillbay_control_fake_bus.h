// A recording I2C bus for the Quillbay control's tests: it keeps every
// transfer, answers reads from a function the test sets, and can leave chosen
// devices silent.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "device/i2c_interface.h"

namespace tarvo::test {

class RecordingBus final : public TI2CInterface {
 public:
  struct Transfer {
    char kind;  // 'W' write, 'R' read, 'B' burst write, 'b' burst read
    std::uint8_t address;
    std::vector<std::uint8_t> bytes;  // W: register, value; R: register; B, b: the data
  };

  TarvoStatus Write(std::int32_t address, std::int32_t reg, std::uint8_t value) override {
    Keep({'W', Byte(address), {Byte(reg), value}});
    return Ack(address);
  }
  TarvoStatus Read(std::int32_t address, std::int32_t reg, std::uint8_t& value) override {
    if (recordReads) Keep({'R', Byte(address), {Byte(reg)}});
    if (silent.count(Byte(address)) != 0) return ST_I2C_NO_ACK;
    const std::optional<std::uint8_t> answer = read ? read(Byte(address), Byte(reg)) : 0;
    if (!answer) return ST_I2C_NO_ACK;
    value = *answer;
    return ST_SUCCESS;
  }
  TarvoStatus BurstWrite(std::int32_t address, std::span<const std::uint8_t> data) override {
    Keep({'B', Byte(address), {data.begin(), data.end()}});
    return Ack(address);
  }
  TarvoStatus BurstRead(std::int32_t address, std::span<std::uint8_t> data) override {
    Keep({'b', Byte(address), {}});
    for (std::uint8_t& byte : data) byte = 0;
    return Ack(address);
  }

  // The (register, value) pairs written to `address`, in order.
  std::vector<std::pair<std::uint8_t, std::uint8_t>> WritesTo(std::uint8_t address) const {
    std::vector<std::pair<std::uint8_t, std::uint8_t>> writes;
    for (const Transfer& t : log) {
      if (t.kind == 'W' && t.address == address) writes.emplace_back(t.bytes[0], t.bytes[1]);
    }
    return writes;
  }
  std::vector<std::vector<std::uint8_t>> BurstsTo(std::uint8_t address) const {
    std::vector<std::vector<std::uint8_t>> bursts;
    for (const Transfer& t : log) {
      if (t.kind == 'B' && t.address == address) bursts.push_back(t.bytes);
    }
    return bursts;
  }

  // Answers a read of (address, register); nothing: not acknowledged. Unset:
  // every read answers 0.
  std::function<std::optional<std::uint8_t>(std::uint8_t address, std::uint8_t reg)> read;
  std::set<std::uint8_t> silent;
  bool recordReads = true;  // long polls leave them out
  std::vector<Transfer> log;

 private:
  static std::uint8_t Byte(std::int32_t value) { return static_cast<std::uint8_t>(value); }
  void Keep(Transfer transfer) { log.push_back(std::move(transfer)); }
  TarvoStatus Ack(std::int32_t address) const {
    return silent.count(Byte(address)) != 0 ? ST_I2C_NO_ACK : ST_SUCCESS;
  }
};

}  // namespace tarvo::test
