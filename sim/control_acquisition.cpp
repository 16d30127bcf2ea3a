// The driver's control calls for acquisitions.
#include <array>

#include "control_blocks.h"
#include "control_calls.h"
#include "driver_codes.h"

namespace tarvo::sim {
namespace {

constexpr std::size_t kEventBlockWords = 15;  // events 0-3, the count 10, events 0-9
constexpr std::size_t kFirstEventWord = 5;
constexpr std::size_t kNextAddressWords = 6;
constexpr std::size_t kOption49Words = 3;

// The driver's acquisition status: 0 idle, 3 acquiring.
constexpr std::uint32_t kDriverIdle = 0;
constexpr std::uint32_t kDriverAcquiring = 3;

int RegisterEvents(AcquisitionEngine& acquisition, Blocks& blocks, const TarvoDriverHost& host) {
  if (!blocks.Has(kEventBlockWords)) return kControlFailed;
  std::array<std::uint32_t, kDeviceEvents> events{};
  for (std::size_t i = 0; i < events.size(); ++i) events[i] = blocks.In(kFirstEventWord + i);
  acquisition.SetHost(&host);
  acquisition.RegisterEvents(events);
  return blocks.Status();
}

int RegisterBuffer(AcquisitionEngine& acquisition, Blocks& blocks, const TarvoDriverHost& host) {
  if (!blocks.Has(3)) return kControlFailed;
  acquisition.SetHost(&host);
  bool taken = acquisition.RegisterBuffer(blocks.In(0), blocks.In(1), blocks.In(2));
  return taken ? blocks.Status() : blocks.Reply({kDriverBufferRefused, 0});
}

int SetParameters(AcquisitionEngine& acquisition, Blocks& blocks) {
  if (!blocks.Has(parameter::kWords)) return kControlFailed;
  DriverParameters words{};
  for (std::size_t i = 0; i < words.size(); ++i) words[i] = blocks.In(i);
  acquisition.SetParameters(words);
  return blocks.Status();
}

// A call whose block must hold `words` words and that only answers its status.
int Accept(Blocks& blocks, std::size_t words) {
  return blocks.Has(words) ? blocks.Status() : kControlFailed;
}

}  // namespace

int ServeAcquisitionControl(Card& card, const ControlCall& call, Blocks& blocks,
                            const TarvoDriverHost& host) {
  AcquisitionEngine& acquisition = card.acquisition();
  switch (call.code) {
    case control::kRegisterEvents:
      return RegisterEvents(acquisition, blocks, host);
    case control::kAcquisitionBuffer:
      return RegisterBuffer(acquisition, blocks, host);
    case control::kAcquisitionParameters:
      return SetParameters(acquisition, blocks);
    case control::kStartAcquisition:
      acquisition.SetHost(&host);
      acquisition.StartDriver();
      return blocks.Status();
    case control::kAbortAcquisition:
      acquisition.EndDriver();
      return blocks.Status();
    case control::kAcquisitionStatus:
      return blocks.Status(acquisition.DriverAcquiring() ? kDriverAcquiring : kDriverIdle);
    case control::kFrameInformation: {
      FrameInformation information = acquisition.Information();
      return blocks.Reply({kDriverSuccess, information.images_done, information.accumulations_done,
                           information.total_images});
    }
    case control::kNotification:
      return blocks.Status(acquisition.NotificationCode());
    case control::kRearmTransfer:
      return blocks.Status(acquisition.NextBufferOrder());
    case control::kStorageMode:
      if (!blocks.Has(1)) return kControlFailed;
      acquisition.SetStorageMode(blocks.In(0));
      return blocks.Status();
    case control::kUserEvent:
      if (!blocks.Has(1)) return kControlFailed;
      acquisition.SetHost(&host);
      acquisition.SetUserEvent(blocks.In(0));
      return blocks.Status();
    case control::kCameraEventStatus:
      return blocks.Status(acquisition.CameraEventStatus());
    case control::kNextAddress:
      return Accept(blocks, kNextAddressWords);
    case control::kOption49:
      return Accept(blocks, kOption49Words);
    case control::kRearmImage:
    case control::kUnmapPhysicalAddress:
      return blocks.Status();
    default:
      return kControlUnknown;
  }
}

}  // namespace tarvo::sim
