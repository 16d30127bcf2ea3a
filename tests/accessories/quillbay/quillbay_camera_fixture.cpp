/*
 * Builds a simulated camera with a spectrograph on its bus and lets tests compare what a Quillbay
 * reports with what the simulation holds. SetUp attaches both devices, initialises the library,
 * and only then takes the bus from slot 0. The EEPROM readers decode a fresh copy of the simulated
 * image themselves, without going through the record under test.
 */
#include "accessories/quillbay/quillbay_camera_fixture.h"

#include <bit>
#include <cstring>

#include "api/library.h"
#include "tarvo.h"

namespace tarvo::test {

void QuillbayCamera::SetUp() {
  SimulatedCamera::SetUp();
  Attach("pci-classic");
  ASSERT_EQ(tarvo_sim_quillbay_attach_factory(0, 1, 3), 1);
  SelectCameraZero();
  ASSERT_EQ(Initialize(ConfigDir().c_str()), ST_SUCCESS);
  micro = TheLibrary().Slot(0).micro.get();
  // NewQuillbay dereferences micro, so a null pointer has to end the setup here.
  ASSERT_NE(micro, nullptr);
  quillbay = NewQuillbay();
  ASSERT_EQ(quillbay->Initialise(), 0);
}

void QuillbayCamera::TearDown() {
  // The Quillbay points to the bus inside micro, so it goes before the base class takes the camera
  // down.
  quillbay.reset();
  SimulatedCamera::TearDown();
}

std::unique_ptr<accessories::Quillbay> QuillbayCamera::NewQuillbay() {
  return std::make_unique<accessories::Quillbay>(&micro->MicroI2C(), 0);
}

TarvoSimQuillbayState QuillbayCamera::SimState() const {
  TarvoSimQuillbayState state{};
  EXPECT_EQ(tarvo_sim_quillbay_state(0, &state), 1);
  return state;
}

std::uint32_t QuillbayCamera::MovesStarted() const {
  const TarvoSimQuillbayState state = SimState();
  std::uint32_t total = 0;
  for (const std::uint32_t starts : state.moves_started) total += starts;
  return total;
}

std::vector<std::uint8_t> QuillbayCamera::Eeprom() const {
  std::vector<std::uint8_t> image(TARVO_SIM_QUILLBAY_EEPROM_BYTES);
  EXPECT_EQ(tarvo_sim_quillbay_eeprom(0, image.data(), static_cast<std::uint32_t>(image.size())),
            image.size());
  return image;
}

std::int32_t QuillbayCamera::EepromInt(int bank, int reg) const {
  const std::vector<std::uint8_t> image = Eeprom();
  std::uint32_t value = 0;
  // The low byte is stored first, so the bytes are joined from the highest down: 24 01 00 00 gives
  // 0x124, or 292.
  for (int i = 3; i >= 0; --i) {
    value = value << 8 | image[static_cast<std::size_t>(bank * 256 + reg + i)];
  }
  return static_cast<std::int32_t>(value);
}

float QuillbayCamera::EepromFloat(int bank, int reg) const {
  // Takes over the bit pattern; a numeric conversion would give another value.
  return std::bit_cast<float>(static_cast<std::uint32_t>(EepromInt(bank, reg)));
}

std::string QuillbayCamera::EepromText(int bank, int reg, std::size_t width) const {
  const std::vector<std::uint8_t> image = Eeprom();
  std::string text;
  // A text that fills its field has no terminator, so the width ends it.
  for (std::size_t i = 0; i < width; ++i) {
    const char c = static_cast<char>(image[static_cast<std::size_t>(bank * 256 + reg) + i]);
    if (c == '\0') break;
    text += c;
  }
  return text;
}

void QuillbayCamera::ReplaceEeprom(const std::vector<std::uint8_t>& image) {
  // Positions are read before the new attach and put back afterwards, axis by axis, so that only
  // the stored data changes.
  const TarvoSimQuillbayState before = SimState();
  ASSERT_EQ(tarvo_sim_quillbay_attach(0, image.data(), static_cast<std::uint32_t>(image.size())),
            1);
  for (int axis = 0; axis < 5; ++axis) {
    tarvo_sim_quillbay_set_position(0, axis, before.position[axis]);
  }
}

}  // namespace tarvo::test
