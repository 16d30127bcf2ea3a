/*
 * Attaches the simulated head and writes its configuration, then initialises the library from that
 * same directory, so the order of the two steps in SetUp matters.
 */
#include "api/sequencer_head_fixture.h"

#include "api/library.h"

namespace tarvo::test {

void SequencerHeadCamera::SetUp() {
  SimulatedCamera::SetUp();
  AttachSequencerHead();
  ASSERT_EQ(Initialize(ConfigDir().c_str()), ST_SUCCESS);
}

void SequencerHeadCamera::AttachSequencerHead() {
  ASSERT_EQ(tarvo_sim_attach("pci-em"), 1);
  tarvo_sim_reset();
  TarvoSimConfigOptions options = DefaultOptions();
  ASSERT_EQ(tarvo_sim_write_config("pci-em", ConfigDir().c_str(), &options), 1);
  ResetLibraryForTesting();
  ASSERT_EQ(tarvo_sim_set_scene(0, TARVO_SIM_SCENE_RAMP), 1);
  ASSERT_EQ(tarvo_sim_set_time_scale(kDefaultTimeScale), 1);
  SelectCameraZero();
}

TarvoSimHeadState SequencerHeadCamera::HeadState() const {
  TarvoSimHeadState state{};
  // ASSERT_EQ needs a function returning void, so a failed read is recorded here and the caller
  // still gets a state.
  EXPECT_EQ(tarvo_sim_head_state(0, &state), 1);
  return state;
}

}  // namespace tarvo::test
