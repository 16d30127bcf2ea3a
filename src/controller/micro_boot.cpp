// Booting a PCI camera's controller card: its program and its FPGA image, and
// the versions read back afterwards.
#include <iterator>
#include <optional>
#include <vector>

#include "controller/micro.h"
#include "platform/byte_order.h"
#include "platform/clock.h"
#include "settings/config_file_source.h"

namespace tarvo {
namespace {

using namespace host_command;

// The FPGA of a head with the I2C sequencer needs this long to configure.
constexpr std::uint32_t kSequencerFpgaSettleMs = 4000;
constexpr std::uint32_t kFpgaConfigured = 0;  // reply word 1 of an accepted load

// The whole file, from disk or the built-in archive (see OpenConfigurationFile).
std::optional<std::vector<std::uint8_t>> ReadConfigurationFile(const std::string& path,
                                                               const std::string& iniPath) {
  const std::unique_ptr<std::istream> stream = OpenConfigurationFile(path, iniPath);
  if (!stream || !*stream) return std::nullopt;
  std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(*stream), {});
  if (stream->bad()) return std::nullopt;
  return bytes;
}

}  // namespace

std::uint32_t Micro::SwapBytes32(std::uint32_t value) { return tarvo::SwapBytes32(value); }
std::uint16_t Micro::SwapBytes16(std::uint16_t value) { return tarvo::SwapBytes16(value); }

// Nothing is sent unless the whole program, as its headers describe it, is in
// the file.
TarvoStatus Micro::LoadControllerProgram(const std::string& path) {
  const auto file = ReadConfigurationFile(path, identity.IniPath);
  if (!file) return ST_LOAD_FAILED;
  if (ParseCoffHeader(*file) != ST_SUCCESS) return ST_LOAD_FAILED;
  TarvoStatus status = LoadTextSection(SectionBytes(*file, Coff.Text));
  if (status == ST_SUCCESS && Coff.Data.Size > 0) {
    status = LoadDataSection(SectionBytes(*file, Coff.Data));
  }
  return status;
}

TarvoStatus Micro::ParseCoffHeader(std::span<const std::uint8_t> file) {
  Coff = {};
  const std::optional<CoffHeaders> headers = ReadCoffHeaders(file);
  if (!headers) return ST_LOAD_FAILED;
  Coff = *headers;
  return ST_SUCCESS;
}

// The exchange reverses the bytes of each whole word of the block it is given,
// so the section goes out as a copy.
TarvoStatus Micro::LoadTextSection(std::span<const std::uint8_t> block) {
  std::vector<std::uint8_t> words(block.begin(), block.end());
  HostWords reply{};
  return SendHostCommand({kLoadText, static_cast<std::uint32_t>(words.size()),
                          Coff.Text.PhysicalAddress, Coff.Optional.EntryPoint},
                         reply, words);
}

TarvoStatus Micro::LoadDataSection(std::span<const std::uint8_t> block) {
  std::vector<std::uint8_t> words(block.begin(), block.end());
  HostWords reply{};
  return SendHostCommand(
      {kLoadData, static_cast<std::uint32_t>(words.size()), Coff.Data.PhysicalAddress, 0}, reply,
      words);
}

// The card's interrupts are off while the FPGA configures, and on again after
// every attempt, whatever it gave.
TarvoStatus Micro::LoadFpgaImage(const std::string& path) {
  auto image = ReadConfigurationFile(path, identity.IniPath);
  if (!image) return ST_FPGA_FILE_MISSING;
  image->resize((image->size() + 3) / 4 * 4, 0);  // the program takes whole words

  device_->DisableInterrupts();
  HostWords reply{};
  TarvoStatus status =
      SendHostCommand({kLoadFpga, static_cast<std::uint32_t>(image->size()), 0, 0}, reply, *image);
  if (status == ST_SUCCESS && reply[1] != kFpgaConfigured) status = ST_FPGA_LOAD_FAILED;
  if (identity.I2CSequencerFlag != 0) platform::SleepMs(kSequencerFpgaSettleMs);
  device_->EnableInterrupts();
  return status;
}

HardwareVersion Micro::GetHardwareVersion() {
  HostWords reply{};
  if (SendHostCommand({kHardwareVersion, 0, 0, 0}, reply) != ST_SUCCESS) return {};
  return HardwareVersionFromReply(reply);
}

FirmwareVersion Micro::GetFirmwareVersion() {
  HostWords reply{};
  const TarvoStatus status = SendHostCommand({kFirmwareVersion, 0, 0, 0}, reply);
  FirmwareVersionTable = status == ST_SUCCESS ? FirmwareVersionFromReply(reply) : FirmwareVersion{};
  return FirmwareVersionTable;
}

std::uint32_t Micro::GetDriverVersion() {
  std::uint32_t driverWord = 0;
  device_->GetDriverVersion(driverWord);
  DriverVersionTable = DriverVersionFromDriver(driverWord);
  DriverClosed = false;
  return DriverVersionTable;
}

}  // namespace tarvo
