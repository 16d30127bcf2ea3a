// The state records of a camera's controller object. Micro holds one of each
// as a public member and names them by its own aliases (Micro::Identity, ...);
// micro.h says who reads and writes them.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "accessories/zpt/zpt_controller.h"
#include "imagefile/image_data_set.h"
#include "settings/readout_area.h"
#include "tarvo.h"

namespace tarvo {

// The accessory marker that means "no camera-bus spectrograph".
inline constexpr std::int32_t kNoAccessory = accessories::kNoAccessoryMarker;

// Identity and configuration.
struct MicroIdentity {
  std::int32_t CameraIndex = 0;
  // The head's sequencer, registers, cooler DAC and EEPROM are programmed
  // over I2C. Set by InitializeDevice right after construction; read by the
  // device threads.
  std::int32_t I2CSequencerFlag = 0;
  std::string IniPath;
  std::string HeadModel;
  bool IsUsb = false;       // the device is a USB camera's
  std::string Description;  // the device description; empty until found
  std::int32_t DemoMode = 0;
  std::int32_t MSTimings = 0;  // 1: the PCI event thread takes frame time stamps
  // 0: ShutDown, the library's detach and the destructor switch the cooler off.
  std::int32_t CoolerMode = 0;
  std::int32_t AccessoryMarker = kNoAccessory;
  std::int32_t SerialNumber = 0;
  std::uint8_t EngineVersion = 0;
  std::uint8_t EngineRevision = 0;
  std::uint8_t CardType1 = 0;  // the card has the doorbell and its own program
  std::int32_t HighSpeedController = 0;
  std::array<std::uint32_t, 4> PciLocation{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  std::string ControllerCardModel;  // at most 10 characters
  std::int32_t Option = 0;
};

// Temperature and cooler.
struct MicroTemperature {
  std::int32_t Status = ST_TEMP_OFF;
  // The step limit and idle temperature, set by SetCoolerLimits. A step
  // limit of 0 would hold an XR4 head where it is.
  std::int32_t StepLimit = 10;
  std::int32_t IdleTemperature = 0;
  std::int32_t Max = 20;
  std::int32_t Min = -80;
  std::int32_t SetPoint = 0;
  std::int8_t Offset = 0;
};

// The images-per-DMA values and the DMA memory.
struct MicroDma {
  double SizeBytes = 0.0;  // DmaSizeBytes, from the registry
  std::int32_t MaxImagesPerDma = 0x7FFFFFFF;
  float SecondsPerDma = 0.03f;
  // The ring length of the run-till-abort modes: images the device's DMA
  // memory holds (1 in storage mode). Read by the device threads.
  std::atomic<std::uint32_t> ImagesInDmaMemory{0};
  std::int32_t ImagesPerDma = 1;  // images per DMA transfer of this acquisition
};

// The per-image processing counters, cleared with the card.
struct MicroProcessingCounters {
  std::uint32_t ImagesDone = 0;
  std::uint32_t AccumulationsDone = 0;
  std::uint32_t ImagesProcessed = 0;
  std::uint32_t Fourth = 0;  // cleared with the others; nothing reads it
};

// Copies of the settings and what the set-up derived from them.
struct MicroAcquisitionSetup {
  std::int32_t PixelsPerImage = 0;  // 32-bit words of one image (SetImageSize)
  std::int32_t PhotonCountingCCD = 0;
  std::int32_t Operation = 0;
  std::uint8_t HostAccumulation = 0;  // never requested: always 0
  std::uint8_t AccumulateSingleFrame = 0;
  std::int32_t BinnedProcessing = 0;
  std::int32_t AcquisitionType = 0;
  std::int32_t NumberImages = 0;
  std::int32_t NumberAccumulations = 0;
  std::int32_t ExtraImages = 0;  // sent to the device beyond NumberImages
  std::int32_t AcqMode = 0;
  std::int32_t ReadMode = 0;
  std::uint8_t VirtualChip = 0;
  float ExposureTime = 0.0f;  // seconds, from the timing model
  std::int32_t DataType = 0;
  std::array<std::uint8_t, 4> FlipFlags{};
  ReadoutArea Area;                      // the first read-out area
  std::vector<std::int32_t> DudColumns;  // at most Micro::kMaxDudColumns
  std::int32_t FKExposedRows = 0;
  std::int32_t FKNumberSeries = 0;
  std::int32_t ExtraRowPixels = 0;  // photon-counting heads in read mode 4
  bool Acquiring = false;           // from the parameter hand-over to the abort
};

// The buffers of the acquisition, zero-filled, kept while their sizes stay.
// The device holds their addresses from PrepareBuffers on; they are replaced
// only between acquisitions and freed after the device is gone.
struct MicroAcquisitionBuffers {
  std::vector<std::uint32_t> Acquisition;   // the acquisition buffer; empty in storage mode
  std::vector<std::uint32_t> ImageScratch;  // one image
  std::vector<std::uint32_t> Ring;          // the ring: RingWords words
  std::int32_t BufferImageSize = 0;         // words per image of Acquisition
  std::int32_t BufferImageCount = 0;
  std::int32_t RingMode = 1;  // the device fills the ring, not Acquisition
  std::uint32_t RingImages = 3;
  std::uint32_t RingWords = 0;
  std::int32_t DeviceBackgroundEnabled = 0;  // only the constructor writes it
};

// Where and how the acquisition is spooled, as handed to the device.
struct MicroSpoolSettings {
  std::int32_t SpoolActive = 0;
  std::int32_t SpoolMethod = 0;
  std::string SpoolPath;  // the file stem; empty when none
  std::int32_t SpoolFrameBufferSize = 0;
  std::int32_t SpoolExtra = 0;
  std::int32_t SpoolToRam = 0;
};

// The reader's side of the ring; under records().ImageBufferLock. The
// writer's side (total acquired, ring position) is in the camera records.
struct MicroRingReadCounters {
  std::uint32_t ReadSlot = 0;  // ReadLap x ring length + ReadSlot images read
  std::uint32_t ReadLap = 0;
  std::uint32_t LastImageRead = 0;  // number of the newest image copied out
  std::uint32_t FirstNewImage = 0;
  std::uint32_t LastNewImage = 0;
};

// The data sets of the per-image processing chain (Micro::ProcessNewImages).
struct MicroProcessingDataSets {
  std::unique_ptr<TTarvoImage> Image;        // receives the processed frames
  std::unique_ptr<TTarvoImage> Background;   // its frame 1 is subtracted
  std::unique_ptr<TTarvoImage> Reference;    // its frame 1 is the reference
  std::unique_ptr<TTarvoImage> Calibration;  // its frame 1 calibrates types 11 to 14
  std::unique_ptr<TTarvoImage> Raw;          // receives each frame before the background goes
  std::int32_t CalibrationPixels = 0;        // of Calibration's frame 1, used again and again
  float CalibrationScale = 1.0f;
  float ReferenceMean = 0.0f;  // of the reference's frame 1, from the last processing
  // Host accumulation: the last frame as acquired, and the running sum.
  std::vector<std::int32_t> AccumulationFrame;
  std::vector<float> AccumulationSum;
};

// What the EM operations keep for this camera.
struct MicroEmState {
  static constexpr std::int32_t kUnset = -1;
  // The last AmpSwitchOverride, AmpSwitchPulse, HSSpeedIndex, ImageHBin and
  // the second image area's horizontal binning seen by SetEMAmplifier.
  std::array<std::int32_t, 5> SwitchCache{kUnset, kUnset, kUnset, kUnset, kUnset};
  bool DexboxOutputOn = false;  // the EM output of a Dexbox head
  bool OutputOn = false;        // the EM output of the other heads
  std::uint8_t PreAmpRegisterMode = 0;
  std::array<std::uint8_t, 3> PreAmpRegisterValues{};
  std::int32_t EMAmpTimeout = 0;  // 1: the last amplifier switch was not confirmed
};

}  // namespace tarvo
