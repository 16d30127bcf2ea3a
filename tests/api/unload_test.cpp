// A client that leaves without ShutDown: it unloads the product library, or
// exits, while its cameras are idle or acquiring. Each case runs in a child
// process that loads libtarvo.so as a client does; the child must end on its
// own, without a crash, and the library must have closed every camera: the
// threads it started do not outlive its code. An idle camera whose cooler mode
// is 0 has its cooler switched off on the way out.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "sim_control.h"
#include "tarvo.h"
#include "usb_sim_control.h"

#ifdef __SANITIZE_ADDRESS__
// The platform layer's few process-wide tables are never destroyed, so that
// they outlive every static destructor that may still use them. Once dlclose
// has unmapped the library nothing points at them any more, and the leak
// checker would count them.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

namespace tarvo::test {
namespace {

constexpr std::uint32_t kCoolerOff = 999;  // the card's DAC code for a cooler that is off

// Child exit codes.
constexpr int kChildDone = 0;
constexpr int kChildSetUpFailed = 3;
constexpr int kChildCardStillOpen = 4;
constexpr int kChildCoolerStillOn = 5;

enum class Leave { kUnload, kExit };
enum class Cameras { kIdle, kAcquiring };

// The product library as a client reaches it: by dlopen and dlsym.
class Product {
 public:
  explicit Product(void* module) : module_(module) {}
  template <class Function>
  Function* Get(const char* name) const {
    return reinterpret_cast<Function*>(dlsym(module_, name));
  }

 private:
  void* module_;
};

// Opens camera `index` from `directory` through the product's exports.
bool StartCamera(const Product& product, std::int32_t index, const std::string& directory) {
  int32_t handle = 0;
  if (product.Get<decltype(GetCameraHandle)>("GetCameraHandle")(index, &handle) != ST_SUCCESS ||
      product.Get<decltype(SetCurrentCamera)>("SetCurrentCamera")(handle) != ST_SUCCESS) {
    return false;
  }
  return product.Get<decltype(Initialize)>("Initialize")(directory.c_str()) == ST_SUCCESS;
}

// Runs till abort on the current camera.
bool StartRunTillAbort(const Product& product) {
  return product.Get<decltype(SetAcquisitionMode)>("SetAcquisitionMode")(5) == ST_SUCCESS &&
         product.Get<decltype(SetReadMode)>("SetReadMode")(0) == ST_SUCCESS &&
         product.Get<decltype(SetExposureTime)>("SetExposureTime")(0.01f) == ST_SUCCESS &&
         product.Get<decltype(StartAcquisition)>("StartAcquisition")() == ST_SUCCESS;
}

// The child: a USB camera (index 0) and a PCI card (index 1), both started, the
// PCI camera's cooler switched on; then the client leaves.
[[noreturn]] void Client(Leave leave, Cameras cameras, const std::filesystem::path& root) {
  if (tarvo_sim_usb_attach("usb-spectro") != 1 || tarvo_sim_attach("pci-classic") != 1) {
    std::_Exit(kChildSetUpFailed);
  }
  const std::string usbDir = (root / "usb").string();
  const std::string pciDir = (root / "pci").string();
  if (tarvo_sim_write_config("usb-spectro", usbDir.c_str(), nullptr) != 1 ||
      tarvo_sim_write_config("pci-classic", pciDir.c_str(), nullptr) != 1) {
    std::_Exit(kChildSetUpFailed);
  }
  void* module = dlopen(TARVO_PRODUCT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) std::_Exit(kChildSetUpFailed);
  const Product product(module);
  if (!StartCamera(product, 0, usbDir) || !StartCamera(product, 1, pciDir) ||
      product.Get<decltype(SetTemperature)>("SetTemperature")(-20) != ST_SUCCESS ||
      product.Get<decltype(CoolerON)>("CoolerON")() != ST_SUCCESS) {
    std::_Exit(kChildSetUpFailed);
  }
  TarvoSimCardState cooling{};
  if (tarvo_sim_card_state(0, &cooling) != 1 || cooling.cooler_code == kCoolerOff) {
    std::_Exit(kChildSetUpFailed);
  }
  if (cameras == Cameras::kAcquiring) {
    if (!StartRunTillAbort(product) || !StartCamera(product, 0, usbDir) ||
        !StartRunTillAbort(product)) {
      std::_Exit(kChildSetUpFailed);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // images flow
    // The PCI camera is current again: the one whose cooler the unload judges.
    StartCamera(product, 1, pciDir);
  }
  if (leave == Leave::kExit) std::exit(kChildDone);  // the library's own exit work runs

  if (dlclose(module) != 0) std::_Exit(kChildSetUpFailed);
  TarvoSimCardState card{};
  if (tarvo_sim_card_state(0, &card) != 1 || card.open != 0) std::_Exit(kChildCardStillOpen);
  TarvoSimUsbCameraState usb{};
  if (tarvo_sim_usb_camera_state(0, &usb) != 1 || usb.handles_open != 0) {
    std::_Exit(kChildCardStillOpen);
  }
  // An acquiring camera's cooler is left alone: nothing is sent while it acquires.
  if (cameras == Cameras::kIdle && card.cooler_code != kCoolerOff) std::_Exit(kChildCoolerStillOn);
  std::exit(kChildDone);
}

// Runs the client in a child process; answers its exit code, or -1 when it was
// killed by a signal or had to be killed after `limit`.
int RunClient(Leave leave, Cameras cameras, const std::filesystem::path& root,
              std::chrono::seconds limit = std::chrono::seconds(60)) {
  const pid_t child = fork();
  if (child == 0) Client(leave, cameras, root);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      ADD_FAILURE() << "the client hung on its way out";
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!WIFEXITED(status)) {
    ADD_FAILURE() << "the client died of signal " << WTERMSIG(status);
    return -1;
  }
  return WEXITSTATUS(status);
}

TEST(ClientLeavesWithoutShutDown, UnloadingOrExitingNeitherCrashesNorHangsAndClosesEveryCamera) {
  // The simulator's time runs fast; the configuration files are read from disk.
  setenv("TARVO_SIM_TIME_SCALE", "0.001", 1);
  setenv("TARVO_SIM_SCENE", "ramp", 1);
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("tarvo-unload-" + std::to_string(getpid()));
  struct Case {
    Leave leave;
    Cameras cameras;
    const char* what;
  };
  for (const Case& c : {Case{Leave::kUnload, Cameras::kIdle, "dlclose, idle"},
                        Case{Leave::kUnload, Cameras::kAcquiring, "dlclose, acquiring"},
                        Case{Leave::kExit, Cameras::kIdle, "exit, idle"},
                        Case{Leave::kExit, Cameras::kAcquiring, "exit, acquiring"}}) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(root);
    EXPECT_EQ(RunClient(c.leave, c.cameras, root), kChildDone);
  }
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace tarvo::test
