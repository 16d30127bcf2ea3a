/*
 * Binds a set of exported functions to typed pointers and offers them only when the set is
 * complete. One constructor fills the table from a library it loads, the other takes a ready
 * table, and both clear a table with a gap and stop before Bind. Bind sets the loaded flag and
 * calls Initialise; the destructor calls Finalise only under that flag, so the two calls pair up.
 * Apart from this, a small table under its own mutex holds the open handle for each device index.
 */
#include "device/usb_library.h"

#include <tuple>

#include "platform/path.h"
#include "platform/system.h"

namespace tarvo {

// Names and members pair by position alone. Swapping two names still compiles and puts an address
// into a pointer of another signature.
const std::array<const char*, kMobRigEntryCount> kMobRigEntryNames = {
    "_mobRigInitialise",       "_mobRigFinalise",        "_mobRigGetNumberUSBdevices",
    "_mobRigGetPipeInfo",      "_mobRigVendorRequest",   "_mobRigSetTimeOut",
    "_mobRigBulkTransferIn",   "_mobRigBulkTransferOut", "_mobRigGetMaxPacketSize",
    "_mobRigResetFX2",         "_mobRigProductID",       "_mobRigDownload",
    "_mobRigRefreshUSB",       "_mobRigResetUSB",        "_mobRigOpenUSBDevice",
    "_mobRigCloseUSBDevice",   "_mobRigUSBDeviceAbort",  "_mobRigGetDriverVersion",
    "_mobRigCreateZPTDevice",  "_mobRigDeleteZPTDevice", "_mobRigGetNumberZPTdevices",
    "_mobRigZPTVendorRequest",
};

namespace {

// The table's members in the order of kMobRigEntryNames.
auto EntryMembers(MobRigEntries& e) {
  // The tuple holds references, so an assignment through it writes into the caller's table.
  return std::tie(e.Initialise, e.Finalise, e.GetNumberUSBdevices, e.GetPipeInfo, e.VendorRequest,
                  e.SetTimeOut, e.BulkTransferIn, e.BulkTransferOut, e.GetMaxPacketSize, e.ResetFX2,
                  e.ProductID, e.Download, e.RefreshUSB, e.ResetUSB, e.OpenUSBDevice,
                  e.CloseUSBDevice, e.USBDeviceAbort, e.GetDriverVersion, e.CreateZPTDevice,
                  e.DeleteZPTDevice, e.GetNumberZPTdevices, e.ZPTVendorRequest);
}

static_assert(std::tuple_size_v<decltype(EntryMembers(std::declval<MobRigEntries&>()))> ==
              kMobRigEntryCount);

// Takes a copy because EntryMembers needs a table it may modify, while this check must leave the
// caller's untouched.
bool AllPresent(MobRigEntries entries) {
  return std::apply([](auto&... entry) { return ((entry != nullptr) && ...); },
                    EntryMembers(entries));
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

bool ResolveMobRigEntries(const std::function<void*(const char*)>& lookup, MobRigEntries& entries) {
  // The comma fold runs left to right, so `next` walks the names in step with the members. A miss
  // does not stop it: the table may come back partly filled, and the caller must clear it.
  std::size_t next = 0;
  std::apply(
      [&](auto&... entry) {
        ((entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(
              lookup(kMobRigEntryNames[next++]))),
         ...);
      },
      EntryMembers(entries));
  return AllPresent(entries);
}

std::string UsbLibraryPath(const std::string& folder) {
  std::string path = folder;
  // Drops one separator only: "C:\app\" and "C:\app" both give "C:\app\mobrig.dll".
  if (!path.empty() && IsSeparator(path.back())) path.pop_back();
  return path + "\\" + kUsbLibraryName;
}

CypressWindows::CypressWindows(const std::string& folder) {
  if (!folder.empty()) library_ = platform::DynamicLibrary::Load(UsbLibraryPath(folder));
  // The search path is tried only when loading from the folder fails, not when the library found
  // there lacks an entry.
  if (!library_) library_ = platform::DynamicLibrary::Load(kUsbLibraryName);
  if (!library_) return;
  const platform::DynamicLibrary& library = *library_;
  if (!ResolveMobRigEntries([&](const char* name) { return library.Symbol(name); }, entries_)) {
    entries_ = {};
    return;
  }
  Bind();
}

CypressWindows::CypressWindows(const MobRigEntries& entries) : entries_(entries) {
  if (!AllPresent(entries_)) {
    entries_ = {};
    return;
  }
  Bind();
}

void CypressWindows::Bind() {
  loaded_ = true;
  entries_.Initialise();
}

CypressWindows::~CypressWindows() {
  // Members are destroyed after this body, so `library_` is still held while Finalise runs.
  if (loaded_) entries_.Finalise();
}

void CypressWindows::MarkInUse(std::int32_t index, std::int32_t handle) {
  if (index < 0 || index >= static_cast<std::int32_t>(inUse_.size())) return;
  std::lock_guard lock(inUseLock_);
  inUse_[static_cast<std::size_t>(index)] = handle;
}

void CypressWindows::ReleaseInUse(std::int32_t index) {
  if (index < 0 || index >= static_cast<std::int32_t>(inUse_.size())) return;
  std::lock_guard lock(inUseLock_);
  inUse_[static_cast<std::size_t>(index)].reset();
}

// An index outside 0 to 7 and a device that is not marked both give nullopt.
std::optional<std::int32_t> CypressWindows::InUse(std::int32_t index) const {
  if (index < 0 || index >= static_cast<std::int32_t>(inUse_.size())) return std::nullopt;
  std::lock_guard lock(inUseLock_);
  return inUse_[static_cast<std::size_t>(index)];
}

CypressWindows& GetCypressWindows() {
  static CypressWindows binding(platform::DriveAndDirectory(platform::OwnModulePath()));
  return binding;
}

}  // namespace tarvo
