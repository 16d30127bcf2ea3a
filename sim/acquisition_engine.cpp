// The driver's side of an acquisition and the control of the card's thread.
#include "acquisition_engine.h"

#include <algorithm>
#include <utility>

#include "scene.h"

namespace tarvo::sim {
namespace {

constexpr std::uint32_t kRunTillAbortMode = 5;
constexpr std::uint32_t kFrameTransferRunTillAbortMode = 7;
constexpr std::size_t kDriverNotificationEvent = 0;
constexpr std::size_t kCameraEventStatusEvent = 4;

}  // namespace

AcquisitionEngine::AcquisitionEngine() : scene_(SceneFromEnvironment()) {}

// Destroying a std::thread that is still joinable ends the program, so the card's thread is joined
// first.
AcquisitionEngine::~AcquisitionEngine() { StopCard(); }

void AcquisitionEngine::SetHost(const TarvoDriverHost* host) {
  std::lock_guard lock(mutex_);
  host_ = host;
}

void AcquisitionEngine::RegisterEvents(const std::array<std::uint32_t, kDeviceEvents>& words) {
  std::lock_guard lock(mutex_);
  event_words_ = words;
}

// Takes 2 or 4 bytes per pixel, and only a block that the host resolves. The products are formed
// in 64 bits, since 0x40000000 pixels times 4 would wrap to 0 in 32. A refused registration also
// drops the buffer registered before.
bool AcquisitionEngine::RegisterBuffer(std::uint32_t address, std::uint32_t pixels,
                                       std::uint32_t bytes) {
  std::lock_guard lock(mutex_);
  bool width_ok = pixels != 0 && (std::uint64_t{bytes} == std::uint64_t{pixels} * 4 ||
                                  std::uint64_t{bytes} == std::uint64_t{pixels} * 2);
  if (!width_ok || host_ == nullptr || host_->resolve_address(address, bytes) == nullptr) {
    buffer_ = {};
    return false;
  }
  buffer_ = {address, pixels, bytes};
  return true;
}

void AcquisitionEngine::SetParameters(const DriverParameters& parameters) {
  std::lock_guard lock(mutex_);
  parameters_ = parameters;
  parameters_set_ = true;
}

void AcquisitionEngine::SetDmaPair(const std::array<std::uint32_t, 2>& addresses) {
  std::lock_guard lock(mutex_);
  dma_pair_ = addresses;
}

// A new acquisition: the counters start from 0 and the buffer order from the first.
void AcquisitionEngine::StartDriver() {
  std::lock_guard lock(mutex_);
  // The card's own counters are reset in StartCard instead. A notification injected earlier stays
  // pending: only the code already posted is cleared.
  armed_ = true;
  information_ = {};
  readouts_in_block_ = 0;
  transfers_ = 0;
  notification_code_ = 0;
  images_delivered_ = 0;
  images_lost_ = 0;
  blocks_signalled_ = 0;
}

// Clears only the driver's flag: the card's thread is not stopped here, and the frame information
// stays readable.
void AcquisitionEngine::EndDriver() {
  std::lock_guard lock(mutex_);
  armed_ = false;
}

bool AcquisitionEngine::DriverAcquiring() {
  std::lock_guard lock(mutex_);
  return armed_;
}

FrameInformation AcquisitionEngine::Information() {
  std::lock_guard lock(mutex_);
  return information_;
}

std::uint32_t AcquisitionEngine::NotificationCode() {
  std::lock_guard lock(mutex_);
  return notification_code_;
}

std::uint32_t AcquisitionEngine::NextBufferOrder() {
  std::lock_guard lock(mutex_);
  return transfers_ % 2;
}

void AcquisitionEngine::SetStorageMode(std::uint32_t mode) {
  std::lock_guard lock(mutex_);
  storage_mode_ = mode;
}

void AcquisitionEngine::SetUserEvent(std::uint32_t word) {
  std::lock_guard lock(mutex_);
  user_event_ = word;
}

std::uint32_t AcquisitionEngine::CameraEventStatus() {
  std::lock_guard lock(mutex_);
  return camera_event_status_;
}

void AcquisitionEngine::Detach() {
  // StopCard takes mutex_ itself, so it must run before the lock here. The card's thread has then
  // ended before the host pointer is dropped.
  StopCard();
  std::lock_guard lock(mutex_);
  armed_ = false;
  host_ = nullptr;
  event_words_ = {};
  user_event_ = 0;
  buffer_ = {};
}

bool AcquisitionEngine::IsDmaPair(std::uint32_t first, std::uint32_t second) {
  std::lock_guard lock(mutex_);
  // Zero marks an address not yet set, so an incomplete pair matches nothing.
  if (dma_pair_[0] == 0 || dma_pair_[1] == 0) return false;
  return (first == dma_pair_[0] && second == dma_pair_[1]) ||
         (first == dma_pair_[1] && second == dma_pair_[0]);
}

// A start replaces the acquisition in progress.
void AcquisitionEngine::StartCard(AcquisitionPlan plan,
                                  const std::array<std::uint32_t, 2>& dma_addresses) {
  // The old thread must be joined before card_ is assigned below, as assigning over a joinable
  // std::thread ends the program. It must also have seen stop_ before that goes back to false.
  StopCard();
  std::lock_guard lock(mutex_);
  plan.scene = scene_;
  plan.seed = seed_++;
  stop_ = false;
  card_running_ = true;
  card_images_ = plan.block[block::kImages];
  images_per_dma_ = std::max<std::uint32_t>(plan.block[block::kImagesPerDma], 1);
  image_pixels_ = plan.table.Pixels();
  ++card_starts_;
  exposures_ = 0;
  readouts_ = 0;
  start_addresses_ = dma_addresses;
  // An injection whose image count is already met, such as 0, is posted before the thread starts.
  PostDueNotification();
  // The thread is created with mutex_ held, so its first use of the guarded state waits until this
  // call returns.
  card_ = std::thread([this, plan = std::move(plan)]() mutable { Run(std::move(plan)); });
}

// Setting stop_ under the lock keeps a waiting thread from missing the change. The lock is
// released before the join because the card's thread needs mutex_ itself; holding it could
// deadlock. With no thread to join, the call is harmless.
void AcquisitionEngine::StopCard() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (card_.joinable()) card_.join();
  std::lock_guard lock(mutex_);
  card_running_ = false;
}

void AcquisitionEngine::SetScene(Scene scene) {
  std::lock_guard lock(mutex_);
  scene_ = scene;
}

Scene AcquisitionEngine::scene() {
  std::lock_guard lock(mutex_);
  return scene_;
}

void AcquisitionEngine::HoldAfter(std::uint32_t images) {
  {
    std::lock_guard lock(mutex_);
    hold_after_ = images;
  }
  changed_.notify_all();
}

// Replaces a notification still pending, and code 0 cancels it. While no card runs, it waits for
// the next StartCard.
void AcquisitionEngine::InjectNotification(std::uint32_t code, std::uint32_t after_images) {
  std::lock_guard lock(mutex_);
  notify_code_ = code;
  notify_after_ = after_images;
  if (card_running_) PostDueNotification();
}

void AcquisitionEngine::SetCameraEventStatus(std::uint32_t status) {
  std::lock_guard lock(mutex_);
  camera_event_status_ = status;
  // The status is stored before the event is set, so a host woken by it reads the new value.
  SetEvent(kCameraEventStatusEvent);
}

void AcquisitionEngine::SetEvent(std::size_t event) {
  if (host_ != nullptr && event_words_[event] != 0) host_->set_event(event_words_[event]);
}

// An injected notification is posted once, when its image count is reached.
void AcquisitionEngine::PostDueNotification() {
  // With a count of 3, images_done of 2 keeps the code pending and 3 posts it; clearing
  // notify_code_ then prevents a second post.
  if (notify_code_ == 0 || information_.images_done < notify_after_) return;
  notification_code_ = notify_code_;
  notify_code_ = 0;
  SetEvent(kDriverNotificationEvent);
}

// Either the card's image word or the driver's mode can make a run endless; the mode counts only
// once parameters were set.
bool AcquisitionEngine::RunsUntilAborted() const {
  std::uint32_t mode = parameters_[parameter::kAcquisitionMode];
  return card_images_ >= kRunTillAbort ||
         (parameters_set_ && (mode == kRunTillAbortMode || mode == kFrameTransferRunTillAbortMode));
}

// Takes off the extra images: 12 with 2 extra leaves 10. When the extras reach or exceed the
// count, the full count stands, so the unsigned subtraction cannot wrap.
std::uint32_t AcquisitionEngine::ImagesToDeliver() const {
  std::uint32_t extra = parameters_[parameter::kExtraImages];
  return extra < card_images_ ? card_images_ - extra : card_images_;
}

// One lock covers all the fields, so the counters describe the same moment.
void AcquisitionEngine::Report(TarvoSimAcquisitionState& state) {
  std::lock_guard lock(mutex_);
  state.card_running = card_running_ ? 1 : 0;
  state.driver_acquiring = armed_ ? 1 : 0;
  state.card_starts = card_starts_;
  state.exposures = exposures_;
  state.readouts = readouts_;
  state.images_delivered = images_delivered_;
  state.images_lost = images_lost_;
  state.blocks_signalled = blocks_signalled_;
  state.images_done = information_.images_done;
  state.accumulations_done = information_.accumulations_done;
  state.image_pixels = static_cast<std::uint32_t>(image_pixels_);
  state.buffer_pixels = buffer_.pixels;
  state.buffer_bytes = buffer_.bytes;
  state.storage_mode = storage_mode_;
  state.parameters_set = parameters_set_ ? 1 : 0;
  std::copy(parameters_.begin(), parameters_.end(), state.parameters);
  std::copy(start_addresses_.begin(), start_addresses_.end(), state.start_addresses);
}

}  // namespace tarvo::sim
