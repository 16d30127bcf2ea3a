#include "head/head_record.h"

#include <bit>
#include <cstring>

#include "head/head_controller.h"
#include "platform/byte_order.h"
#include "settings/acq_data.h"

namespace tarvo {
namespace {

// The intensifier's temperature-offset register, on USB camera type 10.
constexpr std::int32_t kIntensifierTempDevice = 0x0D;
constexpr std::uint8_t kIntensifierTempCommand = 8;
constexpr std::int32_t kIntensifiedUsbType = 10;

constexpr std::uint8_t kPciEepromAddress = 0x50;
constexpr std::uint8_t kUsbEepromAddress = 0x51;

}  // namespace

void IntensifierGainTable::Clear() {
  Gains.fill(0);
  PhotoElectrons.fill(0.0f);
}

TarvoStatus IntensifierGainTable::FromBytes(std::span<const std::uint8_t, kByteSize> bytes) {
  for (std::size_t k = 0; k < kPoints; ++k) {
    Gains[k] = bytes[k];
    PhotoElectrons[k] = std::bit_cast<float>(LittleEndian32At(bytes, kPoints + 4 * k));
  }
  return ST_SUCCESS;
}

TarvoStatus IntensifierGainTable::ToBytes(std::span<std::uint8_t, kByteSize> bytes) const {
  for (std::size_t k = 0; k < kPoints; ++k) {
    bytes[k] = Gains[k];
    PutLittleEndian(bytes, kPoints + 4 * k, std::bit_cast<std::uint32_t>(PhotoElectrons[k]));
  }
  return ST_SUCCESS;
}

EEVexaData::EEVexaData(HeadController& controller, AcqData& settings)
    : EepromAddress(settings.IsUSB != 0 ? kUsbEepromAddress : kPciEepromAddress),
      controller_(controller),
      settings_(settings) {}

std::string EEVexaData::HeadModelText() const {
  std::string model = ModelType + ModelNumber;
  if (ModelSuffix.size() > 1) model += "_" + ModelSuffix;
  return model;
}

void EEVexaData::SendIntensifierTempOffset() {
  if (controller_.UsbCameraType() != kIntensifiedUsbType) return;
  const std::uint8_t frame[] = {kIntensifierTempCommand, HighByteTempOffset, LowByteTempOffset};
  // The head keeps working with its previous offset when this is not taken.
  controller_.I2CBurstWrite(kIntensifierTempDevice, frame);
}

}  // namespace tarvo
