/*
 * Carries out the calls on one camera under its mutex, passing them to the chip, the firmware
 * model and the image store. Downloads and CPU resets settle which program the chip runs, and that
 * decides the product ID, the pipes and whether bulk-in works. Image transfers wait in TakeImage()
 * with the mutex released; state changes that can end such a wait call Changed(). Control calls
 * swap the head, set faults and read the state under the same mutex, and the main transfers are
 * recorded with their outcome.
 */
#include "usb_camera.h"

#include <algorithm>

#include "acquisition_plan.h"

namespace tarvo::sim::usb {
namespace {

constexpr std::size_t kRecordCapacity = 65536;
constexpr std::size_t kRecordedData = sizeof(TarvoSimUsbTransfer::data);

HeadEepromContents ContentsOf(int contents) {
  switch (contents) {
    case TARVO_SIM_USB_EEPROM_ERASED:
      return HeadEepromContents::kErased;
    case TARVO_SIM_USB_EEPROM_GARBAGE:
      return HeadEepromContents::kGarbage;
    // Any unknown value means a regular record.
    default:
      return HeadEepromContents::kRecord;
  }
}

SceneLight LightOf(Scene scene, const UsbProfile& profile, std::uint32_t seed) {
  FrameGeometry sensor;
  sensor.width = profile.width;
  sensor.height = profile.height;
  // Shared by all copies of the returned function, so the scene lives as long as the last copy.
  auto charge = std::make_shared<SceneCharge>(scene, sensor, seed);
  return [charge](std::int32_t x, std::int32_t y, std::uint32_t k) { return charge->At(x, y, k); };
}

}  // namespace

UsbCamera::UsbCamera(const UsbProfile& profile, std::uint32_t seed)
    : profile_(profile),
      seed_(seed),
      chip_(FirmwareSegments(profile)),
      firmware_(chip_, images_),
      scene_(SceneFromEnvironment()) {
  // The head goes in before the thread starts, so Run() does not begin ahead of it. If no head can
  // be made, head_ stays null, which is why later uses test it.
  SetHead(TARVO_SIM_USB_EEPROM_RECORD, kDefaultRecordVersion);
  thread_ = std::thread([this] { Run(); });
}

UsbCamera::~UsbCamera() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so that a waiting thread cannot miss it between its test and its sleep.
    // The join comes after the block, when the mutex is free for the thread to finish.
    stop_ = true;
    Changed();
  }
  thread_.join();
}

std::int32_t UsbCamera::ProductId(std::int32_t& id) {
  std::lock_guard lock(mutex_);
  if (!Present()) return status::kNotThere;
  // The ID follows the running program, so holding the CPU brings the first ID back.
  id =
      chip_.program() == CpuProgram::kFirmware ? profile_.firmware_product_id : profile_.product_id;
  return status::kSuccess;
}

std::int32_t UsbCamera::PipeCount(std::int32_t& count) {
  std::lock_guard lock(mutex_);
  if (!Present()) return status::kNotThere;
  count = chip_.program() == CpuProgram::kFirmware ? kFirmwarePipes : 0;
  return status::kSuccess;
}

std::int32_t UsbCamera::MaxPacketSize() {
  std::lock_guard lock(mutex_);
  if (!Present()) return 0;
  return full_speed_ ? kFullSpeedPacket : kHighSpeedPacket;
}

std::int32_t UsbCamera::VendorRequest(std::span<const std::uint8_t, 10> setup,
                                      std::span<std::uint8_t> data, std::uint32_t& transferred) {
  std::lock_guard lock(mutex_);
  // Cleared first because the record below takes that many bytes of an inbound request, also when
  // the camera is absent and nothing was served.
  transferred = 0;
  const SetupBlock block = ParseSetup(setup);
  std::int32_t result = status::kNotThere;
  if (Present()) {
    result = firmware_.Serve(block, data, transferred) ? status::kSuccess : status::kFailed;
  }
  Record(TARVO_SIM_USB_VENDOR, setup.data(), 0, static_cast<std::uint32_t>(data.size()), result,
         block.in ? data.first(transferred) : data);
  Changed();
  return result;
}

std::int32_t UsbCamera::Download(std::uint32_t address, std::span<const std::uint8_t> bytes) {
  std::lock_guard lock(mutex_);
  std::int32_t result = status::kNotThere;
  // No Changed() follows: a download leaves the running program alone until the CPU is held and
  // released.
  if (Present()) result = chip_.Download(address, bytes) ? status::kSuccess : status::kFailed;
  Record(TARVO_SIM_USB_DOWNLOAD, nullptr, address, static_cast<std::uint32_t>(bytes.size()), result,
         bytes);
  return result;
}

std::int32_t UsbCamera::ResetCpu(bool hold) {
  std::lock_guard lock(mutex_);
  std::int32_t result = status::kNotThere;
  if (Present()) {
    chip_.SetReset(hold);
    // Holding the CPU always ends here with a reset, so the firmware's state is cleared before it
    // can start again. Releasing a CPU that already runs the firmware changes nothing and keeps
    // that state.
    if (chip_.program() != CpuProgram::kFirmware) firmware_.Reset();
    result = status::kSuccess;
  }
  Record(TARVO_SIM_USB_CPU_RESET, nullptr, hold ? 1 : 0, 0, result, {});
  Changed();
  return result;
}

std::int32_t UsbCamera::BulkIn(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // The outcome for an empty buffer or a camera whose firmware is not running; the branches below
  // replace it.
  std::int32_t result = Present() ? status::kFailed : status::kNotThere;
  std::size_t sent = 0;
  if (Present() && chip_.program() == CpuProgram::kFirmware && !buffer.empty()) {
    ConfigurationMemory& configuration = firmware_.configuration();
    // The buffer size selects the meaning. One byte is the poll, even while a read-back is
    // pending; a larger read serves a pending read-back before any image.
    if (buffer.size() == 1) {
      buffer[0] = images_.Announce() ? 1 : 0;  // the image-ready poll
      sent = 1;
      // The poll succeeds whether or not an image is ready; the answer is in the byte.
      result = status::kSuccess;
    } else if (configuration.ReadBackPending()) {
      sent = configuration.ReadBack(buffer);
      result = sent == buffer.size() ? status::kSuccess : status::kFailed;
    } else {
      result = TakeImage(lock, buffer, timeout, sent);
    }
  }
  Record(TARVO_SIM_USB_BULK_IN, nullptr, 0, static_cast<std::uint32_t>(buffer.size()), result,
         buffer.first(sent));
  return result;
}

std::int32_t UsbCamera::TakeImage(std::unique_lock<std::mutex>& lock,
                                  std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout,
                                  std::size_t& sent) {
  // The counter is compared with its value on entry, so an abort ends the transfers already
  // waiting and not later ones, and no flag needs clearing.
  const std::uint32_t aborts = aborts_;
  changed_.wait_for(lock, timeout,
                    [&] { return images_.HasImage() || aborts_ != aborts || !Present(); });
  if (!Present()) return status::kNotThere;
  // The abort is tested first: a transfer that was aborted fails even if an image arrived before
  // it woke.
  if (aborts_ != aborts || !images_.HasImage()) return status::kFailed;
  // Counts transfers that found an image, so time-outs do not use it up. Set to 2, the first goes
  // through and the second fails and loses its image; at 0 the fault is off.
  if (fail_image_in_ != 0 && --fail_image_in_ == 0) {
    images_.DropOldest();
    Changed();
    return status::kFailed;
  }
  // Read before Take(), which removes a finished image and would leave the next one's size here. A
  // 1000-byte image makes a 1024-byte transfer: a buffer of 512 succeeds and leaves 512, while one
  // of 2048 gets 1024 bytes and fails.
  const std::size_t remaining = images_.RemainingOfOldest();
  sent = images_.Take(buffer);
  Changed();
  // A transfer that asked for more than the image ended short.
  return buffer.size() > remaining ? status::kFailed : status::kSuccess;
}

std::int32_t UsbCamera::BulkOut(std::span<const std::uint8_t> buffer) {
  std::lock_guard lock(mutex_);
  std::int32_t result = status::kNotThere;
  if (Present()) result = firmware_.BulkOut(buffer) ? status::kSuccess : status::kFailed;
  Record(TARVO_SIM_USB_BULK_OUT, nullptr, 0, static_cast<std::uint32_t>(buffer.size()), result,
         buffer);
  return result;
}

std::int32_t UsbCamera::Abort() {
  std::lock_guard lock(mutex_);
  if (!Present()) return status::kNotThere;
  // Ends the transfers now waiting. Dropping a partly sent image makes the next transfer start at
  // the beginning of an image; complete images not yet begun stay.
  ++aborts_;
  images_.DropPartlySent();
  Changed();
  return status::kSuccess;
}

// Both calls only report whether the camera is there; program, images and handles are untouched.
std::int32_t UsbCamera::PortReset() { return Refresh(); }

std::int32_t UsbCamera::Refresh() {
  std::lock_guard lock(mutex_);
  return Present() ? status::kSuccess : status::kNotThere;
}

bool UsbCamera::Opened() {
  std::lock_guard lock(mutex_);
  if (!Present()) return false;
  ++handles_open_;
  return true;
}

void UsbCamera::Closed() {
  std::lock_guard lock(mutex_);
  // Presence is not tested, so a handle of an unplugged camera still counts down.
  if (handles_open_ > 0) --handles_open_;
}

// The bus calls this with its own lock held, so code holding mutex_ must not call into the bus, or
// the two could deadlock.
void UsbCamera::Detach() {
  std::lock_guard lock(mutex_);
  detached_ = true;
  Changed();
}

bool UsbCamera::SetHead(int contents, int record_version) {
  SimHeadOptions options;
  options.eeprom_form = HeadEepromForm::kUsbImage;
  options.eeprom_contents = ContentsOf(contents);
  options.record_version = record_version;
  options.usb_blocks = profile_.eeprom_blocks;
  // Built before locking, so transfers are not held up meanwhile, and a failure leaves the present
  // head in use.
  std::unique_ptr<SimHead> head = MakeProfileHead(profile_.name, options);
  if (!head) return false;
  std::lock_guard lock(mutex_);
  UseHead(std::move(head));
  Changed();
  return true;
}

// Needs mutex_. The assignment destroys the old head, and firmware_ gets a bare pointer to the new
// one, which head_ owns; both must change under one lock. The chosen scene is applied again
// because it belongs to the camera and outlasts a head.
void UsbCamera::UseHead(std::unique_ptr<SimHead> head) {
  head_ = std::move(head);
  head_->SetScene(LightOf(scene_, profile_, seed_));
  firmware_.SetHead(head_.get());
}

void UsbCamera::SetFault(int fault, bool on) {
  std::lock_guard lock(mutex_);
  if (fault == TARVO_SIM_USB_FAULT_UNPLUGGED) unplugged_ = on;
  if (fault == TARVO_SIM_USB_FAULT_NO_ACK) firmware_.SetNoAcknowledge(on);
  if (fault == TARVO_SIM_USB_FAULT_FULL_SPEED) full_speed_ = on;
  // An unknown fault alters nothing and merely wakes the waiters.
  Changed();
}

// 1 fails the next image transfer, 0 cancels a pending failure.
void UsbCamera::FailImageTransfer(std::uint32_t nth) {
  std::lock_guard lock(mutex_);
  fail_image_in_ = nth;
}

void UsbCamera::HoldImages(std::uint32_t images) {
  std::lock_guard lock(mutex_);
  hold_after_ = images;
  Changed();
}

void UsbCamera::SetScene(Scene scene) {
  std::lock_guard lock(mutex_);
  scene_ = scene;
  if (head_) head_->SetScene(LightOf(scene_, profile_, seed_));
}

void UsbCamera::Trigger() {
  std::lock_guard lock(mutex_);
  if (head_) head_->Trigger();
  Changed();
}

// Presence is not tested, so the state of an unplugged or detached camera can still be read. One
// lock covers all fields, so they belong to the same moment.
TarvoSimUsbCameraState UsbCamera::State() {
  std::lock_guard lock(mutex_);
  TarvoSimUsbCameraState state{};
  state.product_id =
      chip_.program() == CpuProgram::kFirmware ? profile_.firmware_product_id : profile_.product_id;
  state.cpu_held = chip_.held() ? 1 : 0;
  state.firmware_running = chip_.program() == CpuProgram::kFirmware ? 1 : 0;
  state.loader_running = chip_.program() == CpuProgram::kLoader ? 1 : 0;
  state.cpu_releases = chip_.releases();
  state.firmware_starts = chip_.firmware_starts();
  state.downloads = chip_.downloads();
  state.handles_open = handles_open_;
  state.image_bytes = images_.image_bytes();
  state.taking_images = firmware_.taking_images() ? 1 : 0;
  state.images_made = images_.images_made();
  state.images_sent = images_.images_sent();
  state.images_dropped = images_.images_dropped();
  state.images_waiting = static_cast<std::uint32_t>(images_.images_waiting());
  state.head_resets = firmware_.head_resets();
  state.aborts = aborts_;
  state.eeprom_bytes = head_ ? static_cast<std::uint32_t>(head_->Eeprom().size()) : 0;
  return state;
}

bool UsbCamera::HeadRegister(std::uint8_t reg, std::uint8_t& value) {
  std::lock_guard lock(mutex_);
  if (!head_) return false;
  value = head_->LogicRegister(reg);
  return true;
}

std::vector<std::uint8_t> UsbCamera::HeadEeprom() {
  std::lock_guard lock(mutex_);
  if (!head_) return {};
  std::span<const std::uint8_t> bytes = head_->Eeprom();
  // Copied under the lock, since the span points into a head that SetHead() may replace
  // afterwards.
  return {bytes.begin(), bytes.end()};
}

std::uint32_t UsbCamera::TransferCount() {
  std::lock_guard lock(mutex_);
  return recorded_;
}

bool UsbCamera::Transfer(std::uint32_t index, TarvoSimUsbTransfer& transfer) {
  std::lock_guard lock(mutex_);
  // Tested against the kept entries, not against TransferCount(), which goes on counting when the
  // record is full.
  if (index >= record_.size()) return false;
  transfer = record_[index];
  return true;
}

void UsbCamera::ForgetTransfers() {
  std::lock_guard lock(mutex_);
  record_.clear();
  recorded_ = 0;
}

// Needs mutex_. All waiters are woken because each tests a condition of its own, such as its abort
// count on entry.
void UsbCamera::Changed() {
  ++changes_;
  changed_.notify_all();
}

void UsbCamera::Record(std::uint32_t kind, const std::uint8_t* setup, std::uint32_t address,
                       std::uint32_t length, std::int32_t result,
                       std::span<const std::uint8_t> data) {
  ++recorded_;
  // A full record keeps its oldest entries; later transfers are counted only.
  if (record_.size() >= kRecordCapacity) return;
  TarvoSimUsbTransfer& entry = record_.emplace_back();
  entry.kind = kind;
  if (setup != nullptr) std::copy_n(setup, sizeof(entry.setup), entry.setup);
  entry.address = address;
  entry.length = length;
  entry.status = result;
  // The full size is stored although the copy below stops at the entry's capacity, so a shortened
  // copy can be recognised.
  entry.data_bytes = static_cast<std::uint32_t>(data.size());
  std::copy_n(data.begin(), std::min(data.size(), kRecordedData), entry.data);
}

}  // namespace tarvo::sim::usb
