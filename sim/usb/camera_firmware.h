// What a simulated USB camera's firmware makes of the vendor requests it is
// sent (usb_sim_control.h lists them), with the head's I2C bus behind it. A RAM
// loader serves request 0xA3 alone; without either nothing is served.
//
// Threads: no lock of its own; the camera serialises every call.
#pragma once

#include <cstdint>
#include <span>

#include "configuration_memory.h"
#include "fx2_chip.h"
#include "image_store.h"
#include "sim_head.h"

namespace tarvo::sim::usb {

struct SetupBlock {
  bool in = false;
  std::uint8_t type = 0;
  std::uint8_t recipient = 0;
  std::uint8_t request = 0;
  std::uint16_t value = 0;
  std::uint16_t index = 0;
};

SetupBlock ParseSetup(std::span<const std::uint8_t, 10> bytes);

class CameraFirmware {
 public:
  CameraFirmware(Fx2Chip& chip, ImageStore& images) : chip_(chip), images_(images) {}

  // The head on the bus; null leaves the bus without devices.
  void SetHead(SimHead* head);
  // A request with its data stage; answers false when the request stalls, else
  // sets `transferred` to the bytes of the data stage that went either way.
  bool Serve(const SetupBlock& setup, std::span<std::uint8_t> data, std::uint32_t& transferred);

  // Data the host sends in bulk: the FPGA's configuration while it is programmed.
  bool BulkOut(std::span<const std::uint8_t> bytes);
  ConfigurationMemory& configuration() { return configuration_; }

  // No device on the bus answers, the camera board's switch (0x11) included.
  void SetNoAcknowledge(bool on);

  // Whether the camera takes images from the head now.
  bool taking_images() const { return taking_images_; }
  // Counts the starts and restarts of the head's program, so that the one who
  // paces its clock can tell that the clock began again.
  std::uint32_t program_starts() const { return program_starts_; }
  std::uint32_t head_resets() const { return head_resets_; }
  // Counts the stops of taking images: pixels drawn before one belong to no image.
  std::uint32_t image_stops() const { return image_stops_; }
  // Stops taking images and empties the image memory.
  void StopImages();
  // The firmware starts afresh: nothing armed, nothing taken.
  void Reset();

 private:
  bool ServeFirmware(const SetupBlock& setup, std::span<std::uint8_t> data,
                     std::uint32_t& transferred);
  bool I2CWrite(std::uint8_t device, std::span<const std::uint8_t> bytes);
  bool I2CRead(std::uint8_t device, std::span<std::uint8_t> bytes);
  bool RegisterRead(std::uint8_t device, std::uint8_t reg, std::span<std::uint8_t> bytes);
  void WatchHeadLogic(std::span<const std::uint8_t> bytes, bool acknowledged, bool running);

  Fx2Chip& chip_;
  ImageStore& images_;
  SimHead* head_ = nullptr;
  ConfigurationMemory configuration_;
  bool no_acknowledge_ = false;
  std::uint8_t bus_switch_ = 0;
  bool last_write_acknowledged_ = false;
  bool armed_ = false;  // a byte count arrived; the start line starts taking images
  bool taking_images_ = false;
  bool download_follows_ = false;  // the head logic's next burst write is its download
  std::uint32_t program_starts_ = 0;
  std::uint32_t head_resets_ = 0;
  std::uint32_t image_stops_ = 0;
};

}  // namespace tarvo::sim::usb
