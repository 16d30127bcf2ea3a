// tarvo_bench: times the library's data paths on 1024 x 1024 images, each as
// a ratio to a plain reference measured in the same run, and prints
// "name ratio target" per line. Exits 1 when a ratio is above its target (or
// a measurement failed), 2 when the camera could not be set up. Names given as
// arguments: only those lines.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "api/camera_slot.h"
#include "api/library.h"
#include "camera.h"
#include "controller/micro.h"
#include "device/camera_records.h"
#include "device/usb_image_pixels.h"
#include "fmt/format.h"
#include "platform/event.h"
#include "sim_control.h"
#include "tarvo.h"
#include "timing.h"

namespace tarvo::bench {
namespace {

constexpr std::size_t kImageBytes = kPixels * sizeof(std::int32_t);  // 4 MiB
constexpr double kFailed = -1;

// --- References ---------------------------------------------------------------

// memcpy of one 32-bit image.
class ImageMemcpy {
 public:
  void operator()() {
    std::memcpy(to_.data(), from_.data(), kImageBytes);
    KeepMemory(to_.data());
  }

 private:
  std::vector<std::int32_t> from_ = std::vector<std::int32_t>(kPixels, 1);
  std::vector<std::int32_t> to_ = std::vector<std::int32_t>(kPixels);
};

// One plain write of 4 MiB, replacing a file as the saves do.
class PlainWrite {
 public:
  explicit PlainWrite(std::filesystem::path file) : file_(std::move(file)) {}
  void operator()() {
    std::FILE* out = std::fopen(file_.c_str(), "wb");
    if (out == nullptr) return;
    std::fwrite(bytes_.data(), 1, bytes_.size(), out);
    std::fclose(out);
  }

 private:
  std::filesystem::path file_;
  std::vector<char> bytes_ = std::vector<char>(kImageBytes, 'x');
};

// A thread that waits in a loop for something and stamps the time it
// returned; Wake times one wake-up from just before `signal` to the stamp.
class Waiter {
 public:
  template <class Wait>
  explicit Waiter(Wait wait)
      : thread_([this, wait] {
          while (!stop_) {
            ready_ = true;
            wait();
            woke_ = Clock::now().time_since_epoch().count();
          }
        }) {}
  ~Waiter() { thread_.join(); }
  Waiter(const Waiter&) = delete;
  Waiter& operator=(const Waiter&) = delete;

  template <class Signal>
  double Wake(Signal signal) {
    while (!ready_.exchange(false)) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::microseconds(200));  // asleep in its wait by now
    woke_ = 0;
    const Clock::time_point start = Clock::now();
    signal();
    while (woke_.load() == 0) std::this_thread::yield();
    return NanosecondsBetween(start, Clock::time_point(Clock::duration(woke_.load())));
  }
  // The next Wake's signal is the last: the thread ends after it.
  void StopAfterNextWake() { stop_ = true; }

 private:
  std::atomic<bool> ready_{false};
  std::atomic<bool> stop_{false};
  std::atomic<Clock::time_point::rep> woke_{0};
  std::thread thread_;
};

// One waiter on a bare condition variable.
class BareWake {
 public:
  BareWake()
      : waiter_([this] {
          std::unique_lock held(lock_);
          changed_.wait(held, [&] { return generation_ != taken_; });
          taken_ = generation_;
        }) {}
  ~BareWake() {
    waiter_.StopAfterNextWake();
    Once();
  }
  BareWake(const BareWake&) = delete;
  BareWake& operator=(const BareWake&) = delete;

  double Once() {
    return waiter_.Wake([this] {
      {
        std::lock_guard held(lock_);
        ++generation_;
      }
      changed_.notify_one();
    });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::uint64_t generation_ = 0;  // signals sent
  std::uint64_t taken_ = 0;       // signals the waiter has seen
  Waiter waiter_;                 // last: it waits on the members above
};

// --- The library ----------------------------------------------------------------

// An image is new once: each copy takes it from a fresh acquisition.
template <class T, class Get>
double ImageCopyRatio(BenchCamera& camera, Get get) {
  std::vector<T> out(kPixels);
  std::int32_t validFirst = 0;
  std::int32_t validLast = 0;
  bool acquired = true;
  TarvoStatus status = ST_SUCCESS;
  ImageMemcpy reference;
  const double ratio = MedianRatio(
      30, [&] { acquired = acquired && camera.AcquireOneImage(); },
      [&] {
        const TarvoStatus got = get(1, 1, out.data(), kPixels, &validFirst, &validLast);
        if (got != ST_SUCCESS) status = got;
        KeepMemory(out.data());
      },
      reference);
  return acquired && status == ST_SUCCESS ? ratio : kFailed;
}

double UsbUnpackRatio() {
  std::vector<std::uint8_t> bytes(kPixels * 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  std::vector<std::uint32_t> place(kPixels);
  ImageMemcpy reference;
  return MedianRatio(
      50,
      [&] {
        UnpackUsbPixels(bytes, place, true);
        KeepMemory(place.data());
      },
      reference);
}

// The device event that the driver sets when it has a notification code:
// the driver's signal itself, as the driver gives it.
platform::Event& NotificationEvent() {
  CameraSlot& slot = TheLibrary().CurrentSlot();
  return *slot.micro->records().DeviceEvents[kDriverNotificationEvent];
}

// The driver's signal of a notification, the failure of a transfer, wakes
// the client's WaitForAcquisition: from just before the signal to the wait's
// return, against a bare wake-up taken in turn with it. The camera runs till
// abort, held after its first image; the simulated driver posts the
// notification once, and then answers its code to every later signal.
double WakeRatio(BenchCamera& camera, int runs) {
  if (!camera.StartHeldRun()) return kFailed;
  std::atomic<bool> failed{false};
  std::vector<double> library;
  std::vector<double> bare;
  {
    BareWake reference;
    Waiter waiter([&] {
      if (WaitForAcquisition() != ST_SUCCESS) failed = true;
    });
    waiter.Wake([] { tarvo_sim_inject_notification(0, ST_DATA_TRANSFER_FAILED, 0); });
    platform::Event& signal = NotificationEvent();
    for (int i = 0; i < runs; ++i) {
      library.push_back(waiter.Wake([&] { signal.Set(); }));
      bare.push_back(reference.Once());
    }
    waiter.StopAfterNextWake();
    waiter.Wake([&] { signal.Set(); });
  }
  camera.Abort();
  return failed ? kFailed : Median(std::move(library)) / Median(std::move(bare));
}

double SaveRatio(const std::filesystem::path& root, const std::function<TarvoStatus()>& save) {
  TarvoStatus status = ST_SUCCESS;
  PlainWrite reference(root / "plain.bin");
  const double ratio = MedianRatio(
      20,
      [&] {
        const TarvoStatus saved = save();
        if (saved != ST_SUCCESS) status = saved;
      },
      reference);
  return status == ST_SUCCESS ? ratio : kFailed;
}

double SpikeRatio() {
  if (SetFilterMode(1) != ST_SUCCESS) return kFailed;
  std::vector<std::int32_t> out(kPixels);
  TarvoStatus status = ST_SUCCESS;
  ImageMemcpy reference;
  const double ratio = MedianRatio(
      10,
      [&] {
        const TarvoStatus got = GetAcquiredData(out.data(), kPixels);
        if (got != ST_SUCCESS) status = got;
      },
      reference);
  SetFilterMode(0);
  return status == ST_SUCCESS ? ratio : kFailed;
}

double ColourRatio() {
  std::vector<std::uint16_t> red(kPixels), green(kPixels), blue(kPixels);
  TarvoStatus status = ST_SUCCESS;
  ImageMemcpy reference;
  const double ratio = MedianRatio(
      20,
      [&] {
        const TarvoStatus got =
            GetMostRecentColorImage16(kPixels, 3, red.data(), green.data(), blue.data());
        if (got != ST_SUCCESS) status = got;
      },
      reference);
  return status == ST_SUCCESS ? ratio : kFailed;
}

// One line of the table: its measurement answers the ratio, kFailed when the
// library answered an error.
struct Row {
  const char* name;
  double target;
  std::function<double()> measure;
};

struct Result {
  std::string name;
  double ratio;
  double target;
};

std::vector<Result> Measure(BenchCamera& camera, const std::filesystem::path& root,
                            const std::vector<std::string>& wanted) {
  const std::string sif = (root / "image.sif").string();
  const std::string edf = (root / "image.edf").string();
  const std::string tiff = (root / "image.tif").string();
  const std::string bmp = (root / "image.bmp").string();
  const Row rows[] = {
      {"copy32", 1.15, [&] { return ImageCopyRatio<std::int32_t>(camera, GetImages); }},
      {"copy16", 1.5, [&] { return ImageCopyRatio<std::uint16_t>(camera, GetImages16); }},
      {"usb_unpack", 2, [&] { return UsbUnpackRatio(); }},
      {"wake", 3, [&] { return WakeRatio(camera, 500); }},
      {"save_sif", 3, [&] { return SaveRatio(root, [&] { return SaveAsSif(sif.c_str()); }); }},
      {"save_edf", 3, [&] { return SaveRatio(root, [&] { return SaveAsEDF(edf.c_str(), 0); }); }},
      {"save_tiff", 3,
       [&] { return SaveRatio(root, [&] { return SaveAsTiff(tiff.c_str(), nullptr, 1, 1); }); }},
      {"save_bmp", 3,
       [&] { return SaveRatio(root, [&] { return SaveAsBmp(bmp.c_str(), nullptr, 0, 0); }); }},
      {"spike", 250, [&] { return SpikeRatio(); }},
      {"colour", 60, [&] { return ColourRatio(); }},
  };
  std::vector<Result> results;
  for (const Row& row : rows) {
    if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), row.name) == wanted.end())
      continue;
    // Each line starts from an ended acquisition of one image.
    const double ratio = camera.AcquireOneImage() ? row.measure() : kFailed;
    results.push_back({row.name, ratio, row.target});
  }
  return results;
}

int Run(const std::vector<std::string>& wanted) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / fmt::format("tarvo-bench-{}", ::getpid());
  std::filesystem::create_directories(root);
  std::vector<Result> results;
  bool set = false;
  {
    BenchCamera camera(root);
    set = camera.Ok();
    if (set) results = Measure(camera, root, wanted);
  }
  std::filesystem::remove_all(root);
  if (!set) {
    std::cerr << "the simulated camera could not be set up\n";
    return 2;
  }
  bool missed = false;
  for (const Result& result : results) {
    if (result.ratio < 0) {
      std::cout << fmt::format("{} failed {:g}\n", result.name, result.target);
      missed = true;
    } else {
      std::cout << fmt::format("{} {:.2f} {:g}\n", result.name, result.ratio, result.target);
      missed = missed || result.ratio > result.target;
    }
  }
  return missed ? 1 : 0;
}

}  // namespace
}  // namespace tarvo::bench

int main(int argc, char** argv) {
  return tarvo::bench::Run(std::vector<std::string>(argv + 1, argv + argc));
}
