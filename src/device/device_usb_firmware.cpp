// The USB camera's firmware download and its FPGA configuration memory.

#include <fstream>
#include <istream>
#include <memory>

#include "device/device_usb.h"
#include "device/ezusb_loader.h"
#include "device/intel_hex.h"
#include "platform/clock.h"
#include "platform/path.h"
#include "settings/config_file_source.h"

namespace tarvo {
namespace {

// Firmware below this address goes to the CPU's internal RAM through the USB
// library; from it on to external RAM through the loader.
constexpr std::uint32_t kExternalRamStart = 0x2000;

constexpr std::uint8_t kHoldCpu = 1;
constexpr std::uint8_t kReleaseCpu = 0;

// The FPGA image and the configuration memory.
constexpr std::size_t kMaxFpgaImageBytes = 1 << 20;
constexpr std::size_t kFpgaWriteBytes = 32768;
constexpr std::size_t kFlashBytes = 524288;
constexpr std::size_t kFlashBlockBytes = 512;

// The pauses of the FPGA programming, in milliseconds, each but the settling
// taken in ten reported steps: the erase, then kEraseSettleMs more; the boot
// from the configuration memory; each of the two looks at the configuration pin.
constexpr std::uint32_t kEraseStepMs = 1000;
constexpr std::uint32_t kEraseSettleMs = 1000;
constexpr std::uint32_t kBootStepMs = 500;
constexpr std::uint32_t kPinCheckStepMs = 100;

bool Succeeded(std::int32_t status) { return status == static_cast<std::int32_t>(ST_SUCCESS); }

bool FileOpens(const std::string& path) {
  return static_cast<bool>(std::ifstream(platform::NativePath(path), std::ios::binary));
}

// The file by its own name, else in `directory`.
std::string FirmwarePath(const std::string& fileName, const std::string& directory) {
  if (FileOpens(fileName) || directory.empty()) return fileName;
  const char last = directory.back();
  return last == '\\' || last == '/' ? directory + fileName : directory + "\\" + fileName;
}

// Up to `most` bytes of a file on disk.
std::vector<std::uint8_t> ReadFileBytes(const std::string& fileName, std::size_t most) {
  std::ifstream file(platform::NativePath(fileName), std::ios::binary);
  if (!file) return {};
  std::vector<std::uint8_t> bytes(most);
  file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(most));
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  return bytes;
}

void Report(ProgressSink* progress, std::int32_t percent, const std::string& text) {
  if (progress != nullptr) progress->Progress(percent, text);
}

// Ten steps of `stepMs`, reporting `first` + `increment` per step.
void ProgressSteps(ProgressSink* progress, std::uint32_t stepMs, std::int32_t first,
                   std::int32_t increment, const std::string& text) {
  for (std::int32_t step = 1; step <= 10; ++step) {
    platform::SleepMs(stepMs);
    Report(progress, first + increment * step, text);
  }
}

}  // namespace

// A file that can't be read or parsed changes nothing in the camera: the CPU
// is not even held.
void DeviceUSB::LoadFirmware(const std::string& fileName, const std::string& directory) {
  const std::unique_ptr<std::istream> stream =
      OpenConfigurationFile(FirmwarePath(fileName, directory), usbOwner_.GetIniPath());
  if (!stream) return;
  FirmwareImage image;
  if (ParseIntelHex(*stream, image) <= 0) return;
  const MobRigEntries* library = Library();
  if (library == nullptr) return;

  bool external = false;
  for (const HexSegment& segment : image.segments) external |= segment.address >= kExternalRamStart;
  if (external && loaderEnabled_) {
    if (!DownloadLoader()) return;
    for (const HexSegment& segment : image.segments) {
      if (segment.address < kExternalRamStart) continue;
      std::vector<std::uint8_t> bytes(image.Data(segment).begin(), image.Data(segment).end());
      if (!Request(usb_request::kWriteExternalRam, kHostToDevice,
                   static_cast<std::uint16_t>(segment.address), 0, bytes)) {
        return;
      }
    }
  }
  library->ResetFX2(handle_, kHoldCpu);
  for (const HexSegment& segment : image.segments) {
    if (segment.address >= kExternalRamStart) continue;
    if (!DownloadInternal(image, segment)) return;  // the CPU stays held
  }
  library->ResetFX2(handle_, kReleaseCpu);
}

bool DeviceUSB::DownloadInternal(const FirmwareImage& image, const HexSegment& segment) {
  const std::span<const std::uint8_t> data = image.Data(segment);
  return Succeeded(Library()->Download(handle_, static_cast<std::uint16_t>(segment.address),
                                       data.data(), static_cast<std::uint32_t>(data.size())));
}

// The CPU is held while its RAM is written and runs the loader once released.
bool DeviceUSB::DownloadLoader() {
  const MobRigEntries* library = Library();
  library->ResetFX2(handle_, kHoldCpu);
  for (const LoaderBlock& block : JoinLoaderRecords(BuiltinLoaderRecords())) {
    if (!Succeeded(library->Download(handle_, block.address, block.data.data(),
                                     static_cast<std::uint32_t>(block.data.size())))) {
      return false;
    }
  }
  return Succeeded(library->ResetFX2(handle_, kReleaseCpu));
}

void DeviceUSB::ProgramFPGA(const std::string& fileName, ProgressSink* progress) {
  const std::vector<std::uint8_t> image = ReadFileBytes(fileName, kMaxFpgaImageBytes);
  if (image.empty()) return;
  std::lock_guard lock(controlLock_);
  const bool erased = RequestWithoutData(usb_request::kEraseFlash, 0, 0);
  ProgressSteps(progress, kEraseStepMs, 0, 10, "Erasing FPGA ...");
  const bool started = RequestWithoutData(usb_request::kI2CDevice51, 0, 0);
  RequestWithoutData(usb_request::kI2CDevice51, 0, 0);
  platform::SleepMs(kEraseSettleMs);
  if (erased && started) {
    for (std::size_t sent = 0; sent < image.size();) {
      const std::size_t chunk = std::min(kFpgaWriteBytes, image.size() - sent);
      BulkOut(std::span(image).subspan(sent, chunk));
      sent += chunk;
      Report(progress, static_cast<std::int32_t>(sent * 100 / image.size()),
             "Programming FPGA ...");
    }
  }
  RequestWithoutData(usb_request::kBootFpga, 0, 0);
  ProgressSteps(progress, kBootStepMs, 0, 10, "Booting EEPROM ...");
  for (std::int32_t attempt = 0; attempt < 2; ++attempt) {
    std::array<std::uint8_t, 1> pin{};
    const bool read = Request(usb_request::kConfigurationPin, kDeviceToHost, 0, 0, pin);
    ProgressSteps(progress, kPinCheckStepMs, attempt * 50, 5, "Checking Configuration Pin ...");
    if (read && pin[0] == 1) break;
  }
  setup_.request = usb_request::kI2C;
  setup_.index = usb_head::kRegisterDevice;
  Report(progress, 0, "");
}

TarvoStatus DeviceUSB::VerifyFlash(const std::string& fileName) {
  const std::vector<std::uint8_t> expected = ReadFileBytes(fileName, kFlashBytes);
  std::vector<std::uint8_t> flash(kFlashBytes, 0);
  for (std::size_t block = 0; block < kFlashBytes / kFlashBlockBytes; ++block) {
    if (!RequestWithoutData(usb_request::kSelectFlashBlock, 0,
                            static_cast<std::uint16_t>(2 * block))) {
      continue;
    }
    BulkIn(std::span(flash).subspan(block * kFlashBlockBytes, kFlashBlockBytes));
  }
  return expected == flash ? ST_SUCCESS : ST_ERROR;
}

}  // namespace tarvo
