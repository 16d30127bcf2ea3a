// The camera-bus spectrograph's entries: plain functions of the API layer that
// act on the process's spectrograph object and on the current camera's
// controller. No export reaches them.
//
// Guards: the spectrograph entries answer 1 unless the current camera is idle
// (started up, not acquiring); the motor entries and the stepper move answer
// the usual statuses (20075, 20072, 20013). The record and query entries check
// no state. An entry whose result is the spectrograph's own answers ST_SUCCESS
// when no spectrograph object exists, else the spectrograph's code (0 to 5, or
// 99). Only the four entries that call the controller directly take the
// camera's API lock. Call them from one thread at a time.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "accessories/zpt/zpt_controller.h"

namespace tarvo {

std::int32_t ZptInitialise(std::string* path);
std::int32_t ZptSetGrating(std::int32_t grating);
std::int32_t ZptGetWavelengthLimits(std::int32_t grating, float* lowest, float* highest);
std::int32_t ZptSetWavelength(float wavelength);
std::int32_t ZptSetAperture(std::int32_t aperture);
std::int32_t ZptGetTurretInput(std::int32_t* bit);
std::int32_t ZptHomeGrating();
std::int32_t ZptPark();
std::int32_t ZptHomeAperture();
std::int32_t ZptParkForShutdown();
std::int32_t ZptGetAperture(std::int32_t* aperture);
std::int32_t ZptGetApertureLabel(std::int32_t aperture, std::span<char> buffer);
std::int32_t ZptGetGrating(std::int32_t* grating);
std::int32_t ZptGetWavelength(float* wavelength);

// The controller's own operations, under the camera's API lock.
std::int32_t ZptTimedTransfer(std::int32_t device, std::int32_t delay,
                              std::span<const std::uint8_t> bytes, std::int32_t repetitions);
std::int32_t ZptTimedMove(std::int32_t device, std::int32_t steps, std::int32_t start,
                          std::int32_t top, std::int32_t ramp, std::uint8_t byte0,
                          std::uint8_t byte1);
// `busy` gets 1, 0 or -1 (status unreadable); answers ST_SUCCESS.
std::int32_t ZptMotorBusy(std::int32_t motor, std::int32_t* busy);
// Answers ST_SUCCESS whatever the move answered; `result` gets its ramp and flat.
std::int32_t ZptStepperMove(const accessories::StepperMove& move,
                            accessories::StepperMoveResult* result);

std::int32_t ZptGetGratingInfo(std::int32_t grating, float* lines, float* blaze);
std::int32_t ZptGetOpticalData(float* focalLength, float* angularDeviation, float* focalPlaneTilt);

// The spectrograph record's EEPROM accessors.
std::int32_t ZptEepromWriteInt(std::int32_t value, std::int32_t device, std::int32_t reg);
std::int32_t ZptEepromWriteFloat(float value, std::int32_t device, std::int32_t reg);
std::int32_t ZptEepromWriteString(const std::string& text, std::int32_t length, std::int32_t device,
                                  std::int32_t reg);
std::int32_t ZptEepromReadInt(std::int32_t* value, std::int32_t device, std::int32_t reg);
std::int32_t ZptEepromReadFloat(float* value, std::int32_t device, std::int32_t reg);
std::int32_t ZptEepromReadString(std::string* text, std::int32_t length, std::int32_t device,
                                 std::int32_t reg);

}  // namespace tarvo
