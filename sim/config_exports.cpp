// The configuration-directory functions of sim_control.h. They need none of the
// simulated hardware, so the command-line tool is built from them alone.
#include "config_writer.h"
#include "profiles.h"
#include "sim_control.h"
#include "standin_files.h"
#include "usb_config.h"

extern "C" {

void tarvo_sim_default_config_options(TarvoSimConfigOptions* options) {
  if (options == nullptr) return;
  *options = TarvoSimConfigOptions{1, 1, tarvo::sim::kDefaultProgramVersion};
}

int tarvo_sim_write_config(const char* profile, const char* directory,
                           const TarvoSimConfigOptions* options) {
  if (profile == nullptr || directory == nullptr) return 0;
  const tarvo::sim::Profile* found = tarvo::sim::FindProfile(profile);
  TarvoSimConfigOptions chosen;
  tarvo_sim_default_config_options(&chosen);
  if (options != nullptr) chosen = *options;
  if (found == nullptr) {
    return tarvo::sim::usb::WriteUsbConfigDirectory(profile, directory, chosen) ? 1 : 0;
  }
  return tarvo::sim::WriteConfigDirectory(*found, directory, chosen) ? 1 : 0;
}

}  // extern "C"
