// The DMA parameters of an acquisition and the card's storage and PCI modes.
#include "controller/images_per_dma.h"
#include "controller/micro.h"
#include "settings/acquisition_modes.h"

namespace tarvo {

using namespace host_command;

std::int32_t Micro::GetImagesPerDma(const AcqData& settings) const {
  DmaTransferRequest request;
  request.ProgramVersion = FirmwareVersionTable.ProgramVersion;
  request.DriverBuild = DriverVersionTable & 0xFFFF;
  request.DmaSizeBytes = dma.SizeBytes;
  request.PixelsPerImage = acquisition.PixelsPerImage;
  request.MaxImagesPerDma = dma.MaxImagesPerDma;
  request.SecondsPerDma = dma.SecondsPerDma;
  request.CycleTime =
      acquisition.AcqMode == acq_mode::kNone ? settings.ExposureCompare : settings.KineticCycleTime;
  request.AcqMode = acquisition.AcqMode;
  request.NumberAccumulations = acquisition.NumberAccumulations;
  request.NumberImages = acquisition.NumberImages;
  return ImagesPerDmaTransfer(request);
}

std::int32_t Micro::SetMaxImagesPerDma(std::int32_t count) {
  dma.MaxImagesPerDma = count;
  return 1;
}

std::int32_t Micro::SetSecondsPerDma(float seconds) {
  if (!(seconds >= 0.0f)) return 0;  // a NaN is refused too
  dma.SecondsPerDma = seconds;
  return 1;
}

TarvoStatus Micro::GetPhysicalDMAAddress(std::uint32_t& first, std::uint32_t& second) {
  const std::array<std::uint32_t, 2> addresses = device_->DmaAddresses();
  first = addresses[0];
  second = addresses[1];
  return ST_SUCCESS;
}

TarvoStatus Micro::SetStorageMode(std::int32_t mode) {
  if (mode != StorageMode) InvalidatePreparation();
  StorageMode = mode;
  return device_->SetStorageMode(static_cast<std::uint32_t>(mode));
}

TarvoStatus Micro::SetPCIMode(std::int32_t mode, std::int32_t value) {
  HostWords reply{};
  return SendHostCommand(
      {kPciMode, static_cast<std::uint32_t>(mode), static_cast<std::uint32_t>(value), 0}, reply);
}

}  // namespace tarvo
