/*
 * Holds the attached cameras and the open handles under one lock. The camera list is read from the
 * environment when cameras are first counted, fetched or opened, unless Attach() came before.
 * Open() ties a new handle to a camera and a time-out, and later calls look it up until Close() or
 * a new attachment removes it. Lookups give out shared pointers, so a camera in use outlives its
 * removal. Where both locks are needed, the bus lock is taken before the camera's.
 */
#include "usb_bus.h"

#include <fmt/format.h>

#include <cstdlib>
#include <string>

#include "profile_list.h"

namespace tarvo::sim::usb {
namespace {

constexpr const char* kProfilesVariable = "TARVO_SIM_PROFILES";
constexpr int kMaxCameras = 8;
constexpr std::chrono::milliseconds kDefaultTimeOut{5000};

}  // namespace

// Never destroyed: the camera library may still close its handles from its own
// destructors at exit.
UsbBus& UsbBus::Instance() {
  static UsbBus* bus = new UsbBus;
  return *bus;
}

void UsbBus::ReadEnvironmentOnce() {
  if (environment_read_) return;
  // Set before the attempt, so a bad list is reported once and not again at each call.
  environment_read_ = true;
  const char* profiles = std::getenv(kProfilesVariable);
  if (profiles != nullptr && !AttachLocked(profiles, true)) {
    fmt::print(stderr, "libmobrig: {} names an unknown USB profile: {}\n", kProfilesVariable,
               profiles);
  }
}

// From the environment the names of the PCI module are passed over.
bool UsbBus::AttachLocked(std::string_view profiles, bool from_environment) {
  std::vector<const UsbProfile*> found;
  for (std::string_view name : SplitProfileList(profiles)) {
    if (from_environment && !IsUsbProfileName(name)) continue;
    const UsbProfile* profile = FindUsbProfile(name);
    // Nothing has been changed up to here: a list that is refused leaves the present cameras and
    // handles in place.
    if (profile == nullptr) return false;
    found.push_back(profile);
  }
  if (found.size() > kMaxCameras) return false;
  // Other threads may still own a camera through a shared pointer; detaching wakes those that wait
  // in it before the bus lets go.
  for (const std::shared_ptr<UsbCamera>& camera : cameras_) camera->Detach();
  cameras_.clear();
  handles_.clear();
  for (std::size_t i = 0; i < found.size(); ++i) {
    // The seed is the position plus one, so two cameras of the same profile get different seeds.
    cameras_.push_back(std::make_shared<UsbCamera>(*found[i], static_cast<std::uint32_t>(i + 1)));
  }
  return true;
}

bool UsbBus::Attach(std::string_view profiles) {
  std::lock_guard lock(mutex_);
  // An explicit attachment, even a refused one, keeps the environment from being read later.
  environment_read_ = true;
  return AttachLocked(profiles, false);
}

int UsbBus::DeviceCount() {
  std::lock_guard lock(mutex_);
  ReadEnvironmentOnce();
  return static_cast<int>(cameras_.size());
}

std::shared_ptr<UsbCamera> UsbBus::Camera(int camera) {
  std::lock_guard lock(mutex_);
  ReadEnvironmentOnce();
  if (camera < 0 || static_cast<std::size_t>(camera) >= cameras_.size()) return nullptr;
  return cameras_[static_cast<std::size_t>(camera)];
}

std::int32_t UsbBus::Open(std::int32_t index, std::int32_t& handle) {
  std::lock_guard lock(mutex_);
  ReadEnvironmentOnce();
  handle = -1;
  if (index < 0 || static_cast<std::size_t>(index) >= cameras_.size()) return status::kNotThere;
  std::shared_ptr<UsbCamera> camera = cameras_[static_cast<std::size_t>(index)];
  if (!camera->Opened()) return status::kNotThere;
  // Numbers go on counting across attachments, so a stale handle does not come to mean a new
  // camera.
  handle = next_handle_++;
  handles_[handle] = Handle{std::move(camera), kDefaultTimeOut};
  return status::kSuccess;
}

std::int32_t UsbBus::Close(std::int32_t handle) {
  // Declared outside the locked block: if this is the last owner, the camera's destructor joins
  // its thread, and that must not happen under the bus lock.
  std::shared_ptr<UsbCamera> camera;
  {
    std::lock_guard lock(mutex_);
    auto entry = handles_.find(handle);
    if (entry == handles_.end()) return status::kNotThere;
    camera = std::move(entry->second.camera);
    handles_.erase(entry);
  }
  camera->Closed();
  return status::kSuccess;
}

std::shared_ptr<UsbCamera> UsbBus::CameraOf(std::int32_t handle) {
  std::lock_guard lock(mutex_);
  auto entry = handles_.find(handle);
  return entry == handles_.end() ? nullptr : entry->second.camera;
}

void UsbBus::SetTimeOut(std::int32_t handle, std::uint32_t milliseconds) {
  std::lock_guard lock(mutex_);
  auto entry = handles_.find(handle);
  if (entry != handles_.end()) entry->second.timeout = std::chrono::milliseconds(milliseconds);
}

std::chrono::milliseconds UsbBus::TimeOut(std::int32_t handle) {
  std::lock_guard lock(mutex_);
  auto entry = handles_.find(handle);
  return entry == handles_.end() ? kDefaultTimeOut : entry->second.timeout;
}

std::uint32_t UsbBus::DriverVersion() {
  std::lock_guard lock(mutex_);
  return driver_version_;
}

void UsbBus::SetDriverVersion(std::uint32_t version) {
  std::lock_guard lock(mutex_);
  driver_version_ = version;
}

}  // namespace tarvo::sim::usb
