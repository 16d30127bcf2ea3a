#include "sim/acquisition_fixture.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace tarvo::simtest {
namespace {

constexpr std::uint32_t kDmaBytes = 1024 * 256 * 4;

// Word numbers of the acquisition block.
constexpr std::size_t kWordMode = 0;
constexpr std::size_t kWordExposure = 5;
constexpr std::size_t kWordAccumulations = 9;
constexpr std::size_t kWordImages = 10;
constexpr std::size_t kWordHorizontalShift = 15;
constexpr std::size_t kWordFkRows = 16;
constexpr std::size_t kWordFkSeries = 17;
constexpr std::size_t kWordClockDivisor = 18;
constexpr std::size_t kWordImagesPerDma = 28;

}  // namespace

void CardAcquisition::SetUp() {
  ASSERT_EQ(tarvo_sim_attach(Profile()), 1);
  ASSERT_EQ(tarvo_sim_write_config(Profile(), dir_.path().c_str(), nullptr), 1);
  ASSERT_EQ(tarvo_sim_set_scene(0, TARVO_SIM_SCENE_RAMP), 1);
  ASSERT_EQ(tarvo_sim_set_time_scale(0), 1);
  ForgetEvents();
  driver_ = std::make_unique<Driver>(0);
  ASSERT_TRUE(driver_->is_open());
  ASSERT_EQ(LoadProgram(*driver_, ReadSections(ReadFile(dir_.path() / "vexa.cof"))).size(), 2u);

  std::vector<std::uint32_t> addresses;
  ASSERT_EQ(driver_->Control(0x222284, {kDmaBytes}, 2, &addresses), 1);
  ASSERT_EQ(addresses.size(), 2u);
  dma_ = {addresses[0], addresses[1]};

  std::vector<std::uint32_t> events = {kEventWord, kEventWord + 1, kEventWord + 2, kEventWord + 3,
                                       10};
  for (std::uint32_t i = 0; i < 10; ++i) events.push_back(kEventWord + i);
  ASSERT_EQ(driver_->Control(kRegisterEvents, events, 2), 1);
}

void CardAcquisition::TearDown() {
  driver_.reset();  // closing the device stops the card before the buffer goes
  if (buffer_word_ != 0) UnshareMemory(buffer_word_);
  tarvo_sim_set_time_scale(1);
  tarvo_sim_attach("");
}

Reply CardAcquisition::SendGeometry(const std::array<std::uint32_t, 6>& geometry) {
  return FirstReply(driver_->Exchange(
      {kCommandGeometry, 24, 0, 0}, std::vector<std::uint32_t>(geometry.begin(), geometry.end())));
}

Reply CardAcquisition::SendBlock(const BlockWords& words) {
  std::vector<std::uint32_t> block(30, 0);
  block[kWordMode] = words.mode;
  block[kWordExposure] = words.exposure_ms;
  block[kWordAccumulations] = words.accumulations;
  block[kWordImages] = words.images;
  block[kWordHorizontalShift] = words.horizontal_shift_us;
  block[kWordFkRows] = words.fk_rows;
  block[kWordFkSeries] = words.fk_series;
  block[kWordClockDivisor] = 1000;
  block[kWordImagesPerDma] = words.images_per_dma;
  return FirstReply(driver_->Exchange({kCommandBlock, 120, 0, 0}, block));
}

Reply CardAcquisition::SendTable(const std::vector<std::uint32_t>& table) {
  auto bytes = static_cast<std::uint32_t>(4 * table.size());
  return FirstReply(driver_->Exchange({kCommandRowTable, bytes, 4, 0}, table));
}

std::uint32_t CardAcquisition::RegisterBuffer(std::size_t pixels, std::size_t width) {
  if (buffer_word_ != 0) UnshareMemory(buffer_word_);
  buffer_.assign(pixels * width, 0);
  buffer_word_ = ShareMemory(buffer_.data(), buffer_.size());
  std::vector<std::uint32_t> reply;
  driver_->Control(kAcquisitionBuffer,
                   {buffer_word_, static_cast<std::uint32_t>(pixels),
                    static_cast<std::uint32_t>(buffer_.size())},
                   2, &reply);
  return reply.empty() ? 0 : reply[0];
}

void CardAcquisition::SetDriverParameters(const DriverWords& words) {
  ASSERT_EQ(driver_->Control(kAcquisitionParameters,
                             {1, words.images, words.mode, 0, 0, 0, words.extra}, 2),
            1);
}

Reply CardAcquisition::Start(bool start_driver) {
  if (start_driver) {
    EXPECT_EQ(driver_->Control(kStartAcquisition, {}, 2), 1);
  }
  return FirstReply(driver_->Exchange({kCommandStart, dma_[0], dma_[1], 0}));
}

Reply CardAcquisition::Abort() {
  Reply reply = FirstReply(driver_->Exchange({kCommandAbort, 0, 0, 0}));
  EXPECT_EQ(driver_->Control(kAbortAcquisition, {}, 2), 1);
  return reply;
}

std::uint32_t CardAcquisition::Pixel32(std::size_t index) const {
  std::uint32_t value = 0;
  std::memcpy(&value, buffer_.data() + 4 * index, 4);
  return value;
}

std::uint16_t CardAcquisition::Pixel16(std::size_t index) const {
  std::uint16_t value = 0;
  std::memcpy(&value, buffer_.data() + 2 * index, 2);
  return value;
}

std::vector<std::uint32_t> CardAcquisition::Pixels32(std::size_t first, std::size_t count) const {
  std::vector<std::uint32_t> pixels;
  for (std::size_t i = first; i < first + count; ++i) pixels.push_back(Pixel32(i));
  return pixels;
}

TarvoSimAcquisitionState CardAcquisition::Acquisition() const {
  TarvoSimAcquisitionState state{};
  EXPECT_EQ(tarvo_sim_acquisition_state(0, &state), 1);
  return state;
}

std::vector<std::uint32_t> CardAcquisition::FrameInformation() {
  std::vector<std::uint32_t> words;
  EXPECT_EQ(driver_->Control(kFrameInformation, {}, 4, &words), 1);
  return words;
}

std::uint32_t CardAcquisition::DriverStatus() {
  std::vector<std::uint32_t> words;
  EXPECT_EQ(driver_->Control(kAcquisitionStatus, {}, 2, &words), 1);
  return words.size() == 2 ? words[1] : 0xDEADBEEF;
}

namespace {

template <class Done>
bool PollUntil(Done done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace

bool CardAcquisition::WaitForImages(std::uint32_t images) const {
  return PollUntil([&] { return Acquisition().images_delivered >= images; });
}

bool CardAcquisition::WaitUntilCardStops() const {
  return PollUntil([&] { return Acquisition().card_running == 0; });
}

}  // namespace tarvo::simtest
