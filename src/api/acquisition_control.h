// The acquisition control that several exports share: the preparation, the
// acquisition status, the geometry of the acquired data and the waits. Each
// acts on the camera it is handed; the exports apply their guards first.
#pragma once

#include <cstdint>
#include <optional>

#include "tarvo.h"

namespace tarvo {

struct AcqData;
struct Camera;
struct CameraSlot;

// The pixels of one image by the settings' read-out areas: the sum over the
// areas of their pixels divided by their binning, each quotient truncated.
// Nothing when the count would not fit 32 bits.
std::optional<std::int32_t> PixelsPerImage(const AcqData& settings);

// The frames that one acquisition yields: the series length in a kinetic
// series, a triggered series and a frame-transfer series, the number of
// sub-images in fast kinetics, otherwise 1.
std::int32_t FramesPerAcquisition(const AcqData& settings);

// Whether the acquisition is a series of images for the data getters: a
// kinetic series, or frame transfer entered from one.
bool IsSeries(const AcqData& settings);

// PrepareAcquisition's work. Call it with the camera's API lock held, on a
// started, idle camera.
TarvoStatus PrepareCamera(Camera& camera);

// GetStatus's answer for the camera: ST_IDLE, ST_ACQUIRING, or the error that
// ended the acquisition (a recorded acquisition error, ST_DATA_TRANSFER_FAILED
// after a ring overrun, ST_SPOOL_ERROR). An acquisition that the device has
// ended, or that failed, is ended here: the camera becomes idle, and a device
// that still runs is aborted. Takes the API lock where it asks the device.
TarvoStatus AcquisitionStatus(Camera& camera);

// The acquisition event of a camera, from Initialize to ShutDown. Opening
// hands it to the camera's controller; closing releases every thread that
// waits on it with ST_NO_NEW_DATA, and each later wait answers so at once.
void OpenAcquisitionEvent(CameraSlot& slot);
void CloseAcquisitionEvent(CameraSlot& slot);

// WaitForAcquisition on `slot`: blocks until the acquisition event is set.
// ST_SUCCESS, or ST_NO_NEW_DATA when the wait was cancelled or the event is
// not open. Clears the cancel request either way. Takes no lock.
TarvoStatus WaitOnAcquisitionEvent(CameraSlot& slot);

}  // namespace tarvo
