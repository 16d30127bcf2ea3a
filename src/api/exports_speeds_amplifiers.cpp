// Output amplifiers, pre-amplifier gains, the vertical clock amplitude, the
// baseline clamp and high-capacity switches, the fan and the register dump.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "api/argument_checks.h"
#include "api/camera_settings.h"
#include "api/guard.h"
#include "controller/micro.h"
#include "settings/acq_data.h"
#include "tarvo.h"

using namespace tarvo;

namespace {

// Valid amplitudes on such a head are therefore 0 to 4.
constexpr std::int32_t kVSAmplitudesOfSequencerHeads = 5;
constexpr std::int32_t kFanModes = 3;  // 0 full, 1 low, 2 off
// A head model whose EM register is not offered as an amplifier.
constexpr const char* kConventionalOnlyModel = "4240";

// The cast has no check of its own: -1 would turn into a huge subscript, so callers establish that
// the value is not negative before using it.
constexpr std::size_t At(std::int32_t index) { return static_cast<std::size_t>(index); }

// Amplifiers are numbered from 0, so a head with one sensor output accepts only 0, and a count of
// 0 refuses every number.
bool IsAmplifier(const AcqData& s, std::int32_t amplifier) {
  return amplifier >= 0 && amplifier < s.NoSensorOutputs;
}

// Passes the size of PreAmpMult along with the gain count, because GetPreAmpGain uses an accepted
// index directly as a subscript into that table.
bool IsPreAmpGain(const AcqData& s, std::int32_t index) {
  return IsIndexOf(index, s.NumberPreAmpGains, static_cast<std::int32_t>(s.PreAmpMult.size()));
}

// The count is all or nothing: 5 for a sequencer head while the library counts no USB camera,
// otherwise 0. The USB count belongs to the library, not to this camera, so the answer for one
// head can change with what else the library holds.
std::int32_t NumberVSAmplitudes(Camera& camera) {
  const bool sequencerHead = camera.settings().Vexa != 0;
  return sequencerHead && camera.library.UsbCameraCount() == 0 ? kVSAmplitudesOfSequencerHeads : 0;
}

// Stores a switch of 0 or 1.
TarvoStatus SetSwitch(Camera& camera, std::int32_t& field, std::int32_t state) {
  // Every caller exposes the switch as its first argument, which is why the status can be fixed
  // here. Values such as 2 or -1 are refused rather than read as on, and leave the field as it
  // was.
  if (state != 0 && state != 1) return ST_ARG1_INVALID;
  field = state;
  // Unlike StoreChanged, this marks the settings changed even when the switch already had this
  // value.
  MarkSettingsChanged(camera);
  return ST_SUCCESS;
}

// Stores `value` into `field` and marks the settings changed when it differs.
void StoreChanged(Camera& camera, std::int32_t& field, std::int32_t value) {
  // An equal value returns before the mark, so repeating a setter with the current choice does not
  // make the settings count as changed.
  if (field == value) return;
  field = value;
  MarkSettingsChanged(camera);
}

// Only amplifier 0 of a head with PhotonCountingCCD set can be the electron multiplying one. The
// model is matched as a substring, so any HeadModel containing the digits is described as
// conventional on every amplifier.
std::string AmplifierDescription(const AcqData& s, std::int32_t amplifier) {
  const bool electronMultiplying = amplifier == 0 && s.PhotonCountingCCD != 0 &&
                                   s.HeadModel.find(kConventionalOnlyModel) == std::string::npos;
  return electronMultiplying ? "Electron Multiplying" : "Conventional";
}

}  // namespace

extern "C" {

// --- Vertical clock amplitude --------------------------------------------------

TarvoStatus TARVO_CALL GetNumberVSAmplitudes(int32_t* number) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    if (number == nullptr) return ST_ARG1_INVALID;
    *number = NumberVSAmplitudes(camera);
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL SetVSAmplitude(int32_t amplitude) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    // With a count of 0 the range is empty, so on heads without selectable amplitudes even
    // amplitude 0 is refused.
    if (amplitude < 0 || amplitude >= NumberVSAmplitudes(camera)) return ST_ARG1_INVALID;
    StoreChanged(camera, camera.settings().VSAmplitude, amplitude);
    return ST_SUCCESS;
  });
}

// --- Output amplifiers ------------------------------------------------------------

TarvoStatus TARVO_CALL GetNumberAmp(int32_t* amplifiers) {
  return WithCamera(Needs::kInitialised, Lock::kApi, [&](Camera& camera) {
    if (amplifiers == nullptr) return ST_ARG1_INVALID;
    *amplifiers = camera.settings().NoSensorOutputs;
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL GetAmpMaxSpeed(int32_t, float*) {
  // The library keeps no top speed per amplifier, so there is nothing to give.
  return ST_NOT_SUPPORTED;
}

// Copies as much of the description as fits and always ends it with a null. With length 5,
// "Conventional" arrives as "Conv"; truncation still returns success.
TarvoStatus TARVO_CALL GetAmpDesc(int32_t amplifier, char* name, int32_t length) {
  return WithCamera(Needs::kInitialised, Lock::kApi, [&](Camera& camera) {
    if (name == nullptr) return ST_ARG2_INVALID;
    // The buffer is emptied before the amplifier is checked, so a call refused for its amplifier
    // leaves an empty string instead of old contents. A length below 1 leaves no room even for the
    // null, so nothing is written.
    if (length >= 1) name[0] = '\0';
    const AcqData& s = camera.settings();
    if (!IsAmplifier(s, amplifier)) return ST_ARG1_INVALID;
    if (length < 1) return ST_ARG3_INVALID;
    const std::string description = AmplifierDescription(s, amplifier);
    // The length is at least 1 here, so length - 1 cannot go negative in the cast; it keeps one
    // byte back for the null. A length of 1 copies nothing.
    const std::size_t copied = std::min(description.size(), At(length - 1));
    std::memcpy(name, description.data(), copied);
    name[copied] = '\0';
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL SetOutputAmplifier(int32_t amplifier) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    AcqData& s = camera.settings();
    if (!IsAmplifier(s, amplifier)) return ST_ARG1_INVALID;
    // Only the amplifier changes; the selected horizontal speed stays as it is. SetHSSpeed is the
    // call that can set both on a sequencer head.
    StoreChanged(camera, s.OutputAmplifier, amplifier);
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL SetBaselineClamp(int32_t state) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    return SetSwitch(camera, camera.settings().BaselineClamp, state);
  });
}

TarvoStatus TARVO_CALL SetHighCapacity(int32_t state) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    return SetSwitch(camera, camera.settings().HighCapacity, state);
  });
}

// --- Pre-amplifier gains ------------------------------------------------------------

TarvoStatus TARVO_CALL GetNumberPreAmpGains(int32_t* gains) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    if (gains == nullptr) return ST_ARG1_INVALID;
    *gains = camera.settings().GetNumberPreAmpGains();
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL IsPreAmpGainAvailable(int32_t channel, int32_t amplifier, int32_t index,
                                             int32_t gain, int32_t* status) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    // The answer is set to 0 straight after this check, so each later refusal leaves the caller
    // with "not available" rather than an unset value.
    if (status == nullptr) return ST_ARG5_INVALID;
    *status = 0;
    const AcqData& s = camera.settings();
    if (!IsIndexOf(channel, s.NumberADChannels, AcqData::kADChannels)) return ST_ARG1_INVALID;
    if (!IsAmplifier(s, amplifier)) return ST_ARG2_INVALID;
    // Success with status 0 is the whole answer for such a head, and its gain argument is not
    // looked at. Channel and amplifier have already been checked by then.
    if (s.Vexa == 0) return ST_SUCCESS;  // its gains are not calibrated per speed
    if (!IsPreAmpGain(s, gain)) return ST_ARG4_INVALID;
    *status = s.IsPreAmpGainAvailable(channel, amplifier, index, gain) ? 1 : 0;
    // The speed index is not checked in this function; it goes to the settings' own lookup as
    // given.
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL GetPreAmpGain(int32_t index, float* gain) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    if (gain == nullptr) return ST_ARG2_INVALID;
    const AcqData& s = camera.settings();
    if (!IsPreAmpGain(s, index)) return ST_ARG1_INVALID;
    *gain = s.PreAmpMult[At(index)];
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL SetPreAmpGain(int32_t index) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    AcqData& s = camera.settings();
    if (!IsPreAmpGain(s, index)) return ST_ARG1_INVALID;
    // Stores the position in the gain table, not the multiplier; GetPreAmpGain turns the same
    // index into the factor.
    StoreChanged(camera, s.PreAmpGainIndex, index);
    return ST_SUCCESS;
  });
}

// --- Fan and register dump ------------------------------------------------------------

TarvoStatus TARVO_CALL SetFanMode(int32_t mode) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    if (mode < 0 || mode >= kFanModes) return ST_ARG1_INVALID;
    // The controller's status is returned as it is, and nothing is stored in the settings, so the
    // fan mode does not mark them changed.
    return camera.slot.micro->SetFanMode(mode, camera.settings().Pryzm != 0);
  });
}

TarvoStatus TARVO_CALL GetRegisterDump(int32_t* mode) {
  return WithCamera(Needs::kInitialised, Lock::kApi, [&](Camera& camera) {
    if (mode == nullptr) return ST_ARG1_INVALID;
    *mode = camera.settings().RegisterDump;
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL SetRegisterDump(int32_t mode) {
  return WithCamera(Needs::kInitialised, Lock::kApi, [&](Camera& camera) {
    AcqData& s = camera.settings();
    // Zero is always accepted; any other mode must equal the one value that GetRegisterDump
    // reports. If that value is 0, only 0 can be set.
    if (mode != 0 && mode != s.RegisterDump) return ST_ARG1_INVALID;
    // The choice goes into a separate field, so RegisterDump keeps telling which mode the head
    // accepts even after the dump is set to 0.
    s.RegisterDumpValue = mode;
    MarkSettingsChanged(camera);
    return ST_SUCCESS;
  });
}

}  // extern "C"
