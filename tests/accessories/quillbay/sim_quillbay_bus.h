// The record's tests reach a simulated Quillbay directly: an I2C interface
// over the simulated spectrograph, which records the traffic and can refuse
// chosen transfers.
#pragma once

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "accessories/quillbay/sim_quillbay.h"
#include "device/i2c_interface.h"

namespace tarvo::test {

class SimQuillbayBus final : public TI2CInterface {
 public:
  struct Transfer {
    char kind;  // 'W' write, 'R' read, 'B' burst write, 'b' burst read
    std::uint8_t address;
    std::uint8_t reg;  // a burst's first byte
    std::uint8_t value;
  };

  explicit SimQuillbayBus(const std::vector<std::uint8_t>& image) : quillbay(image) {}

  TarvoStatus Write(std::int32_t address, std::int32_t reg, std::uint8_t value) override {
    const auto a = static_cast<std::uint8_t>(address);
    const auto r = static_cast<std::uint8_t>(reg);
    log.push_back({'W', a, r, value});
    return Ack(quillbay.Answers(a) && quillbay.Write(a, r, value));
  }
  TarvoStatus Read(std::int32_t address, std::int32_t reg, std::uint8_t& value) override {
    const auto a = static_cast<std::uint8_t>(address);
    const auto r = static_cast<std::uint8_t>(reg);
    log.push_back({'R', a, r, 0});
    if (failingReads.count({a, r}) != 0 || !quillbay.Answers(a)) return ST_I2C_NO_ACK;
    const auto read = quillbay.Read(a, r);
    if (read) value = *read;
    return Ack(read.has_value());
  }
  TarvoStatus BurstWrite(std::int32_t address, std::span<const std::uint8_t> data) override {
    const auto a = static_cast<std::uint8_t>(address);
    log.push_back({'B', a, data.empty() ? std::uint8_t{0} : data[0],
                   data.size() > 1 ? data[1] : std::uint8_t{0}});
    return Ack(quillbay.Answers(a) && quillbay.BurstWrite(a, data));
  }
  TarvoStatus BurstRead(std::int32_t address, std::span<std::uint8_t> data) override {
    const auto a = static_cast<std::uint8_t>(address);
    log.push_back({'b', a, 0, 0});
    return Ack(quillbay.Answers(a) && quillbay.BurstRead(a, data));
  }

  // The registers written to EEPROM bank `bank`, in order.
  std::vector<std::uint8_t> WrittenRegisters(int bank) const {
    std::vector<std::uint8_t> registers;
    for (const Transfer& t : log) {
      if (t.kind == 'W' && t.address == 0x68 + bank) registers.push_back(t.reg);
    }
    return registers;
  }

  std::uint8_t Byte(int bank, int reg) const {
    return quillbay.eeprom()[static_cast<std::size_t>(bank * 256 + reg)];
  }

  sim::SimQuillbay quillbay;
  std::vector<Transfer> log;
  std::set<std::pair<std::uint8_t, std::uint8_t>> failingReads;  // {address, register}

 private:
  static TarvoStatus Ack(bool acknowledged) { return acknowledged ? ST_SUCCESS : ST_I2C_NO_ACK; }
};

}  // namespace tarvo::test
