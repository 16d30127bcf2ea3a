/*
 * tarvo.h - the C interface of the Tarvo camera library.
 *
 * Conventions, stated once:
 * - Every function returns a TarvoStatus; ST_SUCCESS (20002) means it did what
 *   it was asked. No other numbers than the ST_ values below are returned.
 * - Every camera function acts on the current camera (SetCurrentCamera). The
 *   current camera is one value for the whole process, not one per thread.
 * - A camera function first checks the camera's state: a camera that was never
 *   initialised answers ST_NOT_INITIALIZED; one that is acquiring answers
 *   ST_ACQUIRING where the function needs an idle camera; one that is opened
 *   but whose start-up failed answers ST_HARDWARE_ERROR where the function
 *   talks to the controller. Then it checks its arguments in order and answers
 *   ST_ARG1_INVALID .. ST_ARG7_INVALID for the first one that is invalid; a
 *   null pointer that would be read or written is invalid. Only then does it
 *   store or send anything.
 * - Texts passed in are zero-terminated 8-bit strings.
 * - On 32-bit Windows the functions use the stdcall convention (TARVO_CALL).
 */
#ifndef TARVO_H
#define TARVO_H

#include <stdint.h>

#if defined(_WIN32) && !defined(_WIN64)
#define TARVO_CALL __stdcall
#else
#define TARVO_CALL
#endif

#if defined(TARVO_BUILDING_LIBRARY)
#if defined(_WIN32)
#define TARVO_API __declspec(dllexport)
#else
#define TARVO_API __attribute__((visibility("default")))
#endif
#elif defined(_WIN32)
#define TARVO_API __declspec(dllimport)
#else
#define TARVO_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t TarvoStatus;

/* Status numbers. */
#define ST_SUCCESS 20002u
#define ST_NO_DEVICE 20003u
#define ST_BUFFER_SIZE_ZERO 20004u
#define ST_REPLY_MISMATCH 20005u
#define ST_LOAD_FAILED 20006u
#define ST_NOT_AVAILABLE 20007u
#define ST_MEMORY_ERROR 20010u
#define ST_HARDWARE_ERROR 20013u
#define ST_NO_READOUT_ROWS 20015u
#define ST_DRIVER_IO_FAILED 20017u
#define ST_DATA_TRANSFER_FAILED 20018u
#define ST_DRIVER_ERROR_19 20019u
#define ST_DRIVER_ERROR_22 20022u
#define ST_NO_NEW_DATA 20024u
#define ST_DRIVER_ERROR_25 20025u
#define ST_SPOOL_ERROR 20026u
#define ST_TEMP_OFF 20034u
#define ST_TEMP_STABILIZED 20036u
#define ST_TEMP_NOT_REACHED 20037u
#define ST_TEMP_OUT_OF_RANGE 20038u
#define ST_ERROR 20049u
#define ST_FPGA_LOAD_FAILED 20052u
#define ST_FPGA_FILE_MISSING 20053u
#define ST_GPIB_ERROR 20054u
#define ST_DMA_SETUP_FAILED 20055u
#define ST_SIZE_MISMATCH 20064u
#define ST_ARG1_INVALID 20066u
#define ST_ARG2_INVALID 20067u
#define ST_ARG3_INVALID 20068u
#define ST_ARG4_INVALID 20069u
#define ST_ACQUIRING 20072u
#define ST_IDLE 20073u
#define ST_NOT_INITIALIZED 20075u
#define ST_ARG5_INVALID 20076u
#define ST_ARG6_INVALID 20077u
#define ST_INVALID_MODE 20078u
#define ST_FILTER_MODE_CONFLICT 20079u
#define ST_I2C_NO_ACK 20081u
#define ST_ARG7_INVALID 20083u
#define ST_USB_LIMIT 20089u
#define ST_IOC_FREQUENCY_TOO_HIGH 20090u
#define ST_SPECTROGRAPH_ERROR 20091u
#define ST_SPECTROGRAPH_LIMIT 20092u
#define ST_NOT_INTENSIFIED_USB 20130u
#define ST_INTENSIFIER_STATUS_SET 20131u
#define ST_OW_WRITE_FAILED 20150u
#define ST_OW_ADDRESS_ERROR 20151u
#define ST_OW_NOT_SUPPORTED 20152u
#define ST_OW_INIT_FAILED 20153u
#define ST_OW_NOT_INITIALIZED 20154u
#define ST_OW_BAD_INDEX 20155u
#define ST_NOT_SUPPORTED 20991u

/* ---- Cameras and their selection -------------------------------------------
 * Up to 8 cameras. USB cameras come first in camera-index order, then the PCI
 * cards. A handle is the camera index plus 100, given out by GetCameraHandle.
 * These functions check no camera state and may be called at any time.
 */
TARVO_API TarvoStatus TARVO_CALL GetAvailableCameras(int32_t* count);
TARVO_API TarvoStatus TARVO_CALL GetCameraHandle(int32_t cameraIndex, int32_t* handle);
TARVO_API TarvoStatus TARVO_CALL SetCurrentCamera(int32_t handle);
TARVO_API TarvoStatus TARVO_CALL GetCurrentCamera(int32_t* handle);

/* The older single-device interface: there is always one device, number 0. */
TARVO_API TarvoStatus TARVO_CALL GetNumberDevices(int32_t* count);
TARVO_API TarvoStatus TARVO_CALL SelectDevice(int32_t device);
TARVO_API TarvoStatus TARVO_CALL GetID(int32_t device, int32_t* id);

/* ---- Life cycle -------------------------------------------------------------
 * Initialize(dir) opens the current camera and completes its start-up; dir is
 * the directory of detector.ini (or the file itself); null or "" means the
 * directory of the library. On success the camera is idle. After a failed
 * start-up the camera stays opened: Initialize may be called again, and the
 * functions that talk to the controller answer ST_HARDWARE_ERROR. Initialize on
 * a camera that is already idle or acquiring answers ST_SUCCESS and changes
 * nothing. InitializeDevice(dir) does only the opening part. ShutDown() returns
 * the camera to the not-initialised state; it always answers ST_SUCCESS.
 * Call them from one thread at a time.
 */
TARVO_API TarvoStatus TARVO_CALL Initialize(const char* directory);
TARVO_API TarvoStatus TARVO_CALL InitializeDevice(const char* directory);
TARVO_API TarvoStatus TARVO_CALL ShutDown(void);

/* ---- What the camera is ------------------------------------------------------
 * GetDetector: the sensor size in pixels (an idle camera).
 * GetHeadModel: the head model text; `model` must hold 261 bytes.
 * GetControllerCardModel: the controller card model of an opened camera, at most
 *   10 characters; `model` must hold 11 bytes.
 * GetHardwareVersion: the card's four hardware numbers and two further numbers.
 * GetSoftwareVersion: the EPROM version and controller program version, the
 *   driver's revision and version, and this library's revision and version.
 * The version functions talk to the controller.
 */
TARVO_API TarvoStatus TARVO_CALL GetDetector(int32_t* width, int32_t* height);
TARVO_API TarvoStatus TARVO_CALL GetHeadModel(char* model);
TARVO_API TarvoStatus TARVO_CALL GetControllerCardModel(char* model);
TARVO_API TarvoStatus TARVO_CALL GetHardwareVersion(int32_t* pcb, int32_t* decode, int32_t* dummy1,
                                                    int32_t* dummy2, int32_t* cameraFirmwareVersion,
                                                    int32_t* cameraFirmwareBuild);
TARVO_API TarvoStatus TARVO_CALL GetSoftwareVersion(int32_t* eprom, int32_t* coffFile,
                                                    int32_t* driverRevision, int32_t* driverVersion,
                                                    int32_t* libraryRevision,
                                                    int32_t* libraryVersion);

/* ---- More about the camera -----------------------------------------------------
 * IdTarvoDll: returns 1, the mark of this library (not a status number).
 * GetCameraSerialNumber: the serial number of the controller (an idle camera).
 * GetDICameraInfo: a 37-byte record: three model bytes, the camera name in 30
 *   bytes with its terminator, the head's serial number (uint32, little-endian).
 * GetPixelSize: the pixel width and height in micrometres.
 * GetCapabilities: set caps->size to the bytes of the record you pass; only
 *   the words it covers are written. values[3] is the camera type: 0 head
 *   class 1, 1 a head with the I2C sequencer, 2 a photon-counting head class,
 *   3 electron multiplying, 4 conventional, 5 intensified, 7 to 10 the USB
 *   camera types 4, 6, 8 and 10. values[8] is the pixel rate in Hz (0 on USB).
 *   The other words are flag sets.
 * GetCameraInformation: 0 for a PCI camera; for a USB camera bit 0, then bit 1
 *   once the USB library is loaded (else ST_NO_DEVICE), bit 2 on a high-speed
 *   connection (else ST_USB_LIMIT); on an intensified USB head bits 3, 4 and 5
 *   for its three status readings that are in range (ST_INTENSIFIER_STATUS_SET
 *   when one is not). `index` is not used.
 * The functions without an idle camera in their text need an opened one only.
 */
typedef struct TarvoCapabilities {
  uint32_t size; /* bytes of this record, set by the caller */
  uint32_t values[9];
} TarvoCapabilities;

TARVO_API int32_t TARVO_CALL IdTarvoDll(void);
TARVO_API TarvoStatus TARVO_CALL GetCameraSerialNumber(int32_t* number);
TARVO_API TarvoStatus TARVO_CALL GetDICameraInfo(void* info);
TARVO_API TarvoStatus TARVO_CALL GetPixelSize(float* width, float* height);
TARVO_API TarvoStatus TARVO_CALL GetCapabilities(TarvoCapabilities* caps);
TARVO_API TarvoStatus TARVO_CALL GetCameraInformation(int32_t index, int32_t* information);

/* ---- Acquisition settings --------------------------------------------------------
 * Call these on an idle camera, from the thread that controls it; they answer
 * ST_ACQUIRING while it acquires (SetVerticalRowBuffer and SetFastExtTrigger
 * check no state). A setting is sent to the camera with the next
 * PrepareAcquisition or StartAcquisition, which always works from the settings
 * as they are then. Times are in seconds.
 * SetAcquisitionMode: 1 single scan, 2 accumulate, 3 kinetic series, 4 fast
 *   kinetics, 5 run till abort, 6 frame transfer, 7 run till abort with frame
 *   transfer, 9 a kinetic series whose first frame is dropped. In modes 5 and
 *   7 the series is as long as the ring; modes 5, 7 and 9 take one
 *   accumulation and no cycle times, and refuse others with ST_ARG1_INVALID.
 * SetFrameTransferMode(1) turns accumulate, kinetic series and run till abort
 *   into their frame-transfer forms, (0) back again.
 * SetExposureTime: 0 or more; above 32678 s it is 32678 s.
 * SetTriggerMode: 0 internal, 1 external, 6 external start, 7 external
 *   exposure; it sends the shutter word at once and answers its status.
 * SetFastKineticsEx(exposed rows, series length, exposure, read mode 0 or 4,
 *   hbin, vbin, offset): the series must fit the sensor; a head without the I2C
 *   sequencer takes binning 1 and offset 0. SetFastKinetics has offset 0.
 * GetFKVShiftSpeedF / GetFKVShiftSpeed: fast-kinetics shift speeds in
 *   microseconds per row (the second truncated).
 * GetAcquisitionTimings: the exposure, accumulation cycle and kinetic cycle
 *   times that the camera will really use; it prepares the acquisition when
 *   the settings changed. Not in fast kinetics (ST_INVALID_MODE), where
 *   GetFKExposureTime gives the exposure; nor on a head with the I2C sequencer
 *   whose clock patterns can't run the settings (ST_INVALID_MODE).
 * SetAcquisitionType: 0 data, 1 background, 2 reference, 3.
 * SetDataType: 1 to 18, the form of GetAcquiredFloatData.
 * SetKestrelab(width, height): a custom sensor size for multi-track read-out.
 */
TARVO_API TarvoStatus TARVO_CALL SetAcquisitionMode(int32_t mode);
TARVO_API TarvoStatus TARVO_CALL SetFrameTransferMode(int32_t mode);
TARVO_API TarvoStatus TARVO_CALL SetNumberAccumulations(int32_t number);
TARVO_API TarvoStatus TARVO_CALL SetAccumulationCycleTime(float time);
TARVO_API TarvoStatus TARVO_CALL SetNumberKinetics(int32_t number);
TARVO_API TarvoStatus TARVO_CALL SetKineticCycleTime(float time);
TARVO_API TarvoStatus TARVO_CALL SetExposureTime(float time);
TARVO_API TarvoStatus TARVO_CALL SetTriggerMode(int32_t mode);
TARVO_API TarvoStatus TARVO_CALL SetFastKineticsEx(int32_t exposedRows, int32_t seriesLength,
                                                   float time, int32_t mode, int32_t hbin,
                                                   int32_t vbin, int32_t offset);
TARVO_API TarvoStatus TARVO_CALL SetFastKinetics(int32_t exposedRows, int32_t seriesLength,
                                                 float time, int32_t mode, int32_t hbin,
                                                 int32_t vbin);
TARVO_API TarvoStatus TARVO_CALL GetNumberFKVShiftSpeeds(int32_t* number);
TARVO_API TarvoStatus TARVO_CALL SetFKVShiftSpeed(int32_t index);
TARVO_API TarvoStatus TARVO_CALL GetFKVShiftSpeedF(int32_t index, float* speed);
TARVO_API TarvoStatus TARVO_CALL GetFKVShiftSpeed(int32_t index, int32_t* speed);
TARVO_API TarvoStatus TARVO_CALL GetFKExposureTime(float* time);
TARVO_API TarvoStatus TARVO_CALL GetAcquisitionTimings(float* exposure, float* accumulate,
                                                       float* kinetic);
TARVO_API TarvoStatus TARVO_CALL SetAcquisitionType(int32_t type);
TARVO_API TarvoStatus TARVO_CALL SetDataType(int32_t type);
TARVO_API TarvoStatus TARVO_CALL SetKestrelab(int32_t width, int32_t height);
TARVO_API TarvoStatus TARVO_CALL SetVirtualChip(int32_t state);
TARVO_API TarvoStatus TARVO_CALL SetVerticalRowBuffer(int32_t rows);
TARVO_API TarvoStatus TARVO_CALL SetFastExtTrigger(int32_t mode);

/* ---- Read modes and read-out areas -------------------------------------------------
 * Columns and rows count from 1, rows upwards from the bottom of the sensor.
 * SetReadMode: 0 full vertical binning, 1 multi-track, 2 random tracks, 3
 *   single track, 4 image, 5 complex image; it sends the shutter word at once
 *   and answers its status.
 * SetMultiTrack(number, height, offset, bottom out, gap out): evenly spaced
 *   tracks; gives the first track's bottom row and the rows between tracks.
 * SetSingleTrack(centre row, height).
 * Track binnings (SetSingleTrackHBin, SetMultiTrackHBin, SetCustomTrackHBin,
 *   SetFVBHBin): 1 to 64.
 * SetFullImage(hbin 1..16, vbin); SetImage(hbin, vbin, first column, last
 *   column, first row, last row): whole bins only.
 * SetRandomTracks(count, pairs): `count` (first row, last row) pairs,
 *   ascending and not overlapping; on a PCI camera tracks that touch must have
 *   the same height and are read as one area. A head with the I2C sequencer
 *   also takes (0, 0) followed by `count` areas of six values: first row, last
 *   row, first column, last column, binning, 0. The array is only read.
 * SetComplexImage(count 1..30, areas of six values: first row, first column,
 *   last row, last column, hbin, vbin): over the same columns, ascending, with
 *   a free row between areas (a head with the I2C sequencer: as random tracks).
 * SetPhotonCounting, SetPhotonCountingThreshold(min, max; 1 <= min <= max <
 *   65356): stored on head class 5 only (elsewhere ST_SUCCESS, no effect).
 */
TARVO_API TarvoStatus TARVO_CALL SetReadMode(int32_t mode);
TARVO_API TarvoStatus TARVO_CALL SetMultiTrack(int32_t number, int32_t height, int32_t offset,
                                               int32_t* bottom, int32_t* gap);
TARVO_API TarvoStatus TARVO_CALL SetSingleTrack(int32_t centre, int32_t height);
TARVO_API TarvoStatus TARVO_CALL SetSingleTrackHBin(int32_t binning);
TARVO_API TarvoStatus TARVO_CALL SetMultiTrackHBin(int32_t binning);
TARVO_API TarvoStatus TARVO_CALL SetCustomTrackHBin(int32_t binning);
TARVO_API TarvoStatus TARVO_CALL SetFVBHBin(int32_t binning);
TARVO_API TarvoStatus TARVO_CALL SetFullImage(int32_t hbin, int32_t vbin);
TARVO_API TarvoStatus TARVO_CALL SetImage(int32_t hbin, int32_t vbin, int32_t hstart, int32_t hend,
                                          int32_t vstart, int32_t vend);
TARVO_API TarvoStatus TARVO_CALL SetRandomTracks(int32_t numTracks, const int32_t* areas);
TARVO_API TarvoStatus TARVO_CALL SetComplexImage(int32_t numAreas, const int32_t* areas);
TARVO_API TarvoStatus TARVO_CALL SetPhotonCounting(int32_t state);
TARVO_API TarvoStatus TARVO_CALL SetPhotonCountingThreshold(int32_t min, int32_t max);

/* ---- Speeds, amplifiers and gains ----------------------------------------------------
 * Horizontal speeds: microseconds per pixel on a head without the I2C
 * sequencer, MHz on a head with it (per A/D channel and output amplifier).
 * Vertical speeds: microseconds per row. Idle camera, except where marked
 * (any state of an opened camera).
 * The older functions: GetNumberHorizontalSpeeds, SetHorizontalSpeed,
 *   GetHorizontalSpeed (rounded), GetNumberVerticalSpeeds, GetVerticalSpeed,
 *   SetVerticalSpeed.
 * GetNumberADChannels, SetADChannel, GetBitDepth (any state): a head without
 *   the I2C sequencer has one 16-bit channel, chosen by the speed.
 * GetNumberHSSpeeds / GetHSSpeed(channel, amplifier, index) / SetHSSpeed(
 *   amplifier, index): the speeds of the selected channel for an amplifier.
 * GetFastestRecommendedVSSpeed: the fastest vertical speed that is not faster
 *   than the head's normal one (the last one when all are); ST_NOT_AVAILABLE
 *   for a head without vertical speeds.
 * GetNumberAmp (any state), GetAmpDesc (any state; `length` bytes of `name`),
 *   SetOutputAmplifier. GetAmpMaxSpeed answers ST_NOT_SUPPORTED.
 * SetBaselineClamp, SetHighCapacity: 0 or 1.
 * IsPreAmpGainAvailable(channel, amplifier, speed index, gain, status out):
 *   status 1 when the head is calibrated for that gain at that speed.
 * SetFanMode: 0 full, 1 low, 2 off; answers the status of the head's write.
 * SetEMCCDGain(gain): 0 .. 2^(bits of the head's EM converter) - 1; an opened
 *   camera, idle (USB camera types 4, 6, 8 and 10 also while acquiring). The
 *   head's calibration, when it has one, turns the gain into the converter's
 *   code; the answer is the status of the code's write to the head.
 * GetRegisterDump, SetRegisterDump (any state): the register dump switch.
 */
TARVO_API TarvoStatus TARVO_CALL GetNumberHorizontalSpeeds(int32_t* number);
TARVO_API TarvoStatus TARVO_CALL SetHorizontalSpeed(int32_t index);
TARVO_API TarvoStatus TARVO_CALL GetHorizontalSpeed(int32_t index, int32_t* speed);
TARVO_API TarvoStatus TARVO_CALL GetNumberVerticalSpeeds(int32_t* number);
TARVO_API TarvoStatus TARVO_CALL GetVerticalSpeed(int32_t index, int32_t* speed);
TARVO_API TarvoStatus TARVO_CALL SetVerticalSpeed(int32_t index);
TARVO_API TarvoStatus TARVO_CALL GetNumberADChannels(int32_t* channels);
TARVO_API TarvoStatus TARVO_CALL SetADChannel(int32_t channel);
TARVO_API TarvoStatus TARVO_CALL GetBitDepth(int32_t channel, int32_t* depth);
TARVO_API TarvoStatus TARVO_CALL GetNumberHSSpeeds(int32_t channel, int32_t amplifier,
                                                   int32_t* speeds);
TARVO_API TarvoStatus TARVO_CALL GetHSSpeed(int32_t channel, int32_t amplifier, int32_t index,
                                            float* speed);
TARVO_API TarvoStatus TARVO_CALL SetHSSpeed(int32_t amplifier, int32_t index);
TARVO_API TarvoStatus TARVO_CALL GetNumberVSSpeeds(int32_t* speeds);
TARVO_API TarvoStatus TARVO_CALL GetVSSpeed(int32_t index, float* speed);
TARVO_API TarvoStatus TARVO_CALL GetFastestRecommendedVSSpeed(int32_t* index, float* speed);
TARVO_API TarvoStatus TARVO_CALL SetVSSpeed(int32_t index);
TARVO_API TarvoStatus TARVO_CALL GetNumberVSAmplitudes(int32_t* number);
TARVO_API TarvoStatus TARVO_CALL SetVSAmplitude(int32_t amplitude);
TARVO_API TarvoStatus TARVO_CALL GetNumberAmp(int32_t* amplifiers);
TARVO_API TarvoStatus TARVO_CALL GetAmpMaxSpeed(int32_t amplifier, float* speed);
TARVO_API TarvoStatus TARVO_CALL GetAmpDesc(int32_t amplifier, char* name, int32_t length);
TARVO_API TarvoStatus TARVO_CALL SetOutputAmplifier(int32_t amplifier);
TARVO_API TarvoStatus TARVO_CALL SetBaselineClamp(int32_t state);
TARVO_API TarvoStatus TARVO_CALL SetHighCapacity(int32_t state);
TARVO_API TarvoStatus TARVO_CALL GetNumberPreAmpGains(int32_t* gains);
TARVO_API TarvoStatus TARVO_CALL IsPreAmpGainAvailable(int32_t channel, int32_t amplifier,
                                                       int32_t index, int32_t gain,
                                                       int32_t* status);
TARVO_API TarvoStatus TARVO_CALL GetPreAmpGain(int32_t index, float* gain);
TARVO_API TarvoStatus TARVO_CALL SetPreAmpGain(int32_t index);
TARVO_API TarvoStatus TARVO_CALL SetFanMode(int32_t mode);
TARVO_API TarvoStatus TARVO_CALL SetEMCCDGain(int32_t gain);
TARVO_API TarvoStatus TARVO_CALL GetRegisterDump(int32_t* mode);
TARVO_API TarvoStatus TARVO_CALL SetRegisterDump(int32_t mode);

/* ---- Acquisition control ----------------------------------------------------
 * An acquisition: PrepareAcquisition (optional) checks the settings and hands
 * them to the controller; StartAcquisition prepares when needed and starts;
 * the camera then acquires until GetStatus finds the acquisition ended or
 * AbortAcquisition stops it.
 * PrepareAcquisition: an idle camera. ST_SIZE_MISMATCH when the background or
 *   reference frame that the data type needs has another size than one image;
 *   otherwise the status of the controller set-up or of the buffers (for
 *   instance ST_BUFFER_SIZE_ZERO, ST_MEMORY_ERROR, ST_NO_READOUT_ROWS).
 * AbortAcquisition: ST_IDLE when nothing runs; else the abort's status.
 * GetStatus: any state but not initialised. Writes ST_IDLE, ST_ACQUIRING, or
 *   the error that ended the acquisition (ST_DRIVER_IO_FAILED,
 *   ST_DATA_TRANSFER_FAILED, also after a circular-buffer overrun lost images,
 *   ST_DRIVER_ERROR_19, _22, _25, ST_SPOOL_ERROR); an ended acquisition leaves
 *   the camera idle. An error is written once, by the call that ends the
 *   acquisition.
 * WaitForAcquisition: blocks, holding no lock, until an image arrives or the
 *   acquisition ends; ST_SUCCESS, or ST_NO_NEW_DATA when CancelWait or ShutDown
 *   released it or the camera is not initialised. Any thread; checks no state.
 *   WaitForAcquisitionByHandle waits on the camera of a handle (ST_ARG1_INVALID
 *   for one never given out). CancelWait releases a wait on the current camera.
 * FreeInternalMemory: gives the acquisition buffers back (an idle camera).
 * SetMessageWindow: an idle camera; the window is not used.
 */
TARVO_API TarvoStatus TARVO_CALL PrepareAcquisition(void);
TARVO_API TarvoStatus TARVO_CALL StartAcquisition(void);
TARVO_API TarvoStatus TARVO_CALL AbortAcquisition(void);
TARVO_API TarvoStatus TARVO_CALL GetStatus(int32_t* status);
TARVO_API TarvoStatus TARVO_CALL WaitForAcquisition(void);
TARVO_API TarvoStatus TARVO_CALL WaitForAcquisitionByHandle(int32_t handle);
TARVO_API TarvoStatus TARVO_CALL CancelWait(void);
TARVO_API TarvoStatus TARVO_CALL FreeInternalMemory(void);
TARVO_API TarvoStatus TARVO_CALL SetMessageWindow(void* window);

/* ---- Acquired data and the circular buffer -----------------------------------
 * Images are `size` values long in all: n pixels each, n following from the
 * read-out areas of the prepared acquisition, frames one after the other.
 * ST_ARG2_INVALID (ST_ARG4_INVALID for GetImages) when `size` is not the
 * number of values asked for, or the settings have changed since the
 * acquisition was prepared; ST_NOT_INITIALIZED before any preparation. The
 * 16-bit forms give the low 16 bits of each value.
 * GetAcquiredData: the whole acquisition, once it has ended: `size` = n times
 *   the frames (the series length in a kinetic series, the sub-images in fast
 *   kinetics, else 1). A running acquisition answers ST_ACQUIRING; one whose
 *   end the call finds answers the error that ended it, if any, once.
 *   GetAcquiredFloatData converts by the data type (SetDataType), with the
 *   background and reference frames; a background or reference acquisition
 *   stores its first frame as that frame.
 * GetNewData: while acquiring too: the newest image, or in a kinetic series
 *   every image so far (`size` = n times the series length).
 * GetAllDMAData: the images of the current DMA block.
 * GetMostRecentImage: the newest image.
 * GetNumberNewImages: the images that arrived and were not read yet, and are
 *   still held: first and last (from 1). ST_NO_NEW_DATA when there are none.
 * GetImages: images first..last into consecutive frames; valid first and last
 *   give those of them that were new. Outside a series only new images are
 *   copied. ST_NO_NEW_DATA when no image is new; otherwise the last copy's
 *   status. In the run-till-abort modes an image is given out once:
 *   GetOldestImage gives the oldest new image (ST_NO_NEW_DATA when none).
 * GetTotalNumberImagesAcquired, GetAcquisitionProgress (accumulations of the
 *   image in progress, images done; 0 when not acquiring), GetSpoolProgress
 *   (images spooled; 0 when not acquiring): any state but not initialised.
 * GetSizeOfCircularBuffer: prepares the acquisition (an idle camera), then
 *   the images the ring holds.
 * SetSpool: active 0 or 1; method 0 spools 32-bit values, 1 16-bit values
 *   unless accumulating, 2 16-bit values; `stem` (null: none) + image number
 *   from 1 + ".dat" names each file.
 * SetBackground stores a copy of `size` values (not 0); GetBackground copies
 *   it back (ST_ARG2_INVALID for another size) or zeros when none is stored.
 *   The background is one for the process; ShutDown forgets it.
 */
TARVO_API TarvoStatus TARVO_CALL GetAcquiredData(int32_t* array, uint32_t size);
TARVO_API TarvoStatus TARVO_CALL GetAcquiredData16(uint16_t* array, uint32_t size);
TARVO_API TarvoStatus TARVO_CALL GetAcquiredFloatData(float* array, uint32_t size);
TARVO_API TarvoStatus TARVO_CALL GetNewData(int32_t* array, uint32_t size);
TARVO_API TarvoStatus TARVO_CALL GetNewData16(uint16_t* array, uint32_t size);
TARVO_API TarvoStatus TARVO_CALL GetNewFloatData(float* array, uint32_t size);
TARVO_API TarvoStatus TARVO_CALL GetAllDMAData(int32_t* array, uint32_t size);
TARVO_API TarvoStatus TARVO_CALL GetMostRecentImage(int32_t* array, uint32_t size);
TARVO_API TarvoStatus TARVO_CALL GetMostRecentImage16(uint16_t* array, uint32_t size);
TARVO_API TarvoStatus TARVO_CALL GetNumberNewImages(int32_t* first, int32_t* last);
TARVO_API TarvoStatus TARVO_CALL GetImages(int32_t first, int32_t last, int32_t* array,
                                           uint32_t size, int32_t* validFirst, int32_t* validLast);
TARVO_API TarvoStatus TARVO_CALL GetImages16(int32_t first, int32_t last, uint16_t* array,
                                             uint32_t size, int32_t* validFirst,
                                             int32_t* validLast);
TARVO_API TarvoStatus TARVO_CALL GetOldestImage(int32_t* array, uint32_t size);
TARVO_API TarvoStatus TARVO_CALL GetOldestImage16(uint16_t* array, uint32_t size);
TARVO_API TarvoStatus TARVO_CALL GetTotalNumberImagesAcquired(int32_t* count);
TARVO_API TarvoStatus TARVO_CALL GetAcquisitionProgress(int32_t* accumulations, int32_t* series);
TARVO_API TarvoStatus TARVO_CALL GetSizeOfCircularBuffer(int32_t* size);
TARVO_API TarvoStatus TARVO_CALL SetSpool(int32_t active, int32_t method, const char* stem,
                                          int32_t frameBufferSize);
TARVO_API TarvoStatus TARVO_CALL GetSpoolProgress(int32_t* index);
TARVO_API TarvoStatus TARVO_CALL SetBackground(const int32_t* array, uint32_t size);
TARVO_API TarvoStatus TARVO_CALL GetBackground(int32_t* array, uint32_t size);

/* GetMostRecentColorImage16: for a head with a complementary-colour mosaic
 * sensor, the newest image of the whole sensor (an image read-out of every
 * pixel, unbinned: `size` = width x height) as red, green and blue planes of
 * `size` values each, rows as the image gives them. Algorithms: 0 a 2 x 2
 * cell, 1 the same less the mean of a dark region of the sensor, 2 a 3 x 3
 * neighbourhood, 3 the same less the dark mean. The outer rows and columns
 * that an algorithm cannot reach are 0; results saturate at 0 and 65535.
 * ST_ARG1_INVALID when `size` is not the sensor's, or not the prepared
 * acquisition's image; otherwise the answer of GetMostRecentImage16 (for
 * instance ST_NOT_INITIALIZED before any preparation). Any state but not
 * initialised, while acquiring too.
 */
TARVO_API TarvoStatus TARVO_CALL GetMostRecentColorImage16(uint32_t size, int32_t algorithm,
                                                           uint16_t* red, uint16_t* green,
                                                           uint16_t* blue);

/* ---- Data filters and the merge of spectral orders ---------------------------
 * The data filter is one for the process, whatever camera is current;
 * Initialize puts it back to mode 0 with parameters 3, 2.25, 5, 1.5, 10, 200.
 * GetAcquiredData and GetAcquiredFloatData hand out the data through it;
 * GetAcquiredData16 too, where an accumulation is summed (mode 2); the other
 * getters give the data as acquired.
 * SetFilterMode: 0 none, 1 spike filter (isolated narrow peaks inside each
 *   frame are bridged by a spline through their neighbours; each read-out area
 *   on its own rows), 2 accumulation filter (a pixel that differs from the same
 *   pixel of the frame before by more than its shot noise is replaced). Mode 2
 *   takes the exposures of an accumulation (2 or more) one by one and hands
 *   out their sum as the accumulation, or corrects the frames of a series of
 *   single exposures against each other. PrepareAcquisition answers
 *   ST_FILTER_MODE_CONFLICT, and sets the mode to 0, for mode 1 in fast
 *   kinetics and for mode 2 in a single scan, fast kinetics, an accumulation
 *   of fewer than 2 or a series of accumulations. An idle camera.
 * SetFilterParameters, in order: replacement width and spline knot distance
 *   (1..100 pixels), the largest ratio of a pixel to its local median (>= 0),
 *   half window of the peak-width test (1..100), the width below which a peak
 *   is a spike (>= 0), the baseline window (1..100), and the level above the
 *   baseline from which the peak width is measured (>= 0). An idle camera.
 * Merge: joins `orders` spectra of size / orders points each, laid one after
 *   the other in `data`, onto `outputPoints` evenly spaced axis values from
 *   order 0's first point to the last order's last point, adding the orders
 *   where they overlap. Point k of order o lies at c0 + c1 p + c2 p^2 + c3 p^3
 *   with p = hbin k + 1 and the order's coefficients[4o .. 4o + 3], which must
 *   increase along the order. Method 0 interpolates by a cubic spline (4 or
 *   more points per order), any other method by straight lines (2 or more).
 *   Writes the axis of output point 0 to `start` and the spacing to `step`.
 *   Refuses: null data, fewer than 1 order, too few points, fewer than 2
 *   output points, null or (with splines) not increasing coefficients, and a
 *   binning below 1, by position (ST_ARG1_INVALID .. ST_ARG7_INVALID); null
 *   `output`, `start` or `step` (no number of their own) with ST_ERROR.
 *   Needs a started, idle camera, as the other controller functions do.
 */
TARVO_API TarvoStatus TARVO_CALL SetFilterMode(int32_t mode);
TARVO_API TarvoStatus TARVO_CALL GetFilterMode(int32_t* mode);
TARVO_API TarvoStatus TARVO_CALL SetFilterParameters(int32_t replaceWidth, float medianRatio,
                                                     int32_t peakWindow, float spikeWidth,
                                                     int32_t baselineWindow, int32_t peakLevel);
TARVO_API TarvoStatus TARVO_CALL Merge(const int32_t* data, int32_t orders, int32_t size,
                                       int32_t outputPoints, const float* coefficients,
                                       int32_t method, int32_t hbin, int32_t* output, float* start,
                                       float* step);

/* ---- Temperature and cooler -------------------------------------------------
 * Degrees Celsius. The cooler starts off, with set point 0.
 * SetTemperature: a set point within GetTemperatureRange (else
 *   ST_ARG1_INVALID); sent at once when the cooler is on. Not while acquiring.
 * CoolerON sends the set point; CoolerOFF switches the cooler off (a failure
 *   leaves it on). Both answer ST_SUCCESS when nothing is to change.
 * GetTemperatureF (GetTemperature: truncated towards 0): writes -999 first;
 *   not while acquiring. Answers ST_TEMP_STABILIZED, ST_TEMP_NOT_REACHED,
 *   ST_TEMP_OFF (the cooler is off; the temperature is still written),
 *   ST_TEMP_OUT_OF_RANGE (the head left its set point after reaching it), or
 *   ST_HARDWARE_ERROR when no temperature could be read. A head with the I2C
 *   sequencer is judged by the temperature monitor, which reads an idle head
 *   every 5 s: stabilised after 25 readings near the set point.
 * SetCoolerMode: 0 (ShutDown switches the cooler off) or 1 (it keeps running).
 */
TARVO_API TarvoStatus TARVO_CALL SetTemperature(int32_t celsius);
TARVO_API TarvoStatus TARVO_CALL GetTemperatureRange(int32_t* lowest, int32_t* highest);
TARVO_API TarvoStatus TARVO_CALL CoolerON(void);
TARVO_API TarvoStatus TARVO_CALL CoolerOFF(void);
TARVO_API TarvoStatus TARVO_CALL GetTemperatureF(float* celsius);
TARVO_API TarvoStatus TARVO_CALL GetTemperature(int32_t* celsius);
TARVO_API TarvoStatus TARVO_CALL SetCoolerMode(int32_t mode);

/* ---- Saving an acquisition: the multi-channel image file ----------------------
 * Every save function writes the last acquisition of the current camera, with
 * its settings, and answers in this order: ST_NOT_INITIALIZED, ST_ACQUIRING,
 * ST_HARDWARE_ERROR by the camera's state; ST_NOT_INITIALIZED when no
 * acquisition was prepared with the current settings; its own argument
 * errors; the answer of GetAcquiredData when it fails, and then nothing is
 * written; ST_ARG1_INVALID when a file cannot be opened or not written whole
 * (a full disk). The acquisition stays, so it can still be saved elsewhere.
 * SaveAsCommentedSif(path, comment): the multi-channel image file, replacing
 *   a file at `path`. The file has five channel slots: a data acquisition
 *   (SetAcquisitionType 0) fills slot 1, a reference acquisition (2) slot 2, a
 *   background acquisition (1) slot 3; acquisition type 3 leaves all five
 *   empty, as readers of the format expect. The comment (null or empty: none)
 *   is kept, and the header of every later save of this camera, in any
 *   format, carries it until the next SaveAsCommentedSif.
 * SaveAsSif(path): SaveAsCommentedSif with the comment of SetSifComment.
 * SetSifComment(comment): keeps a copy for SaveAsSif (null or empty: none).
 *   Any state; always ST_SUCCESS.
 */
TARVO_API TarvoStatus TARVO_CALL SaveAsCommentedSif(const char* path, const char* comment);
TARVO_API TarvoStatus TARVO_CALL SaveAsSif(const char* path);
TARVO_API TarvoStatus TARVO_CALL SetSifComment(const char* comment);

/* ---- EDF and TIFF files ------------------------------------------------------
 * Both answer in the order of the multi-channel save above; their own
 * argument errors are these.
 * SaveAsEDF(path, mode): the last acquisition as EDF. Mode 0: one file at
 *   `path` holding every frame. Mode 1: one file per frame, named from `path`
 *   up to the extension of its file name, "_", the frame number from 1 in
 *   four digits and ".edf" (C:\data\run.edf: run_0001.edf, run_0002.edf,
 *   ...; the files of earlier frames stay when a later one cannot be
 *   written). Each frame and read-out area is one block: a header of
 *   "key = value ;" lines in braces with the acquisition's settings, padded
 *   so that the block's pixels, 32-bit floats low byte first, start at a
 *   multiple of 1024 bytes. Line breaks, braces and semicolons in a text
 *   value are written as blanks. Another mode: ST_ARG2_INVALID.
 * SaveAsTiff(path, palette, position, type): frame `position` (from 1) as a
 *   TIFF file of one page; type 0 8-bit grey, 1 16-bit grey, 2 8-bit palette
 *   colour with the colours of the palette file (as SaveAsBmp reads it; one
 *   that cannot be opened: ST_ARG2_INVALID, after the acquisition was read).
 *   The page shows the first read-out area, its top row first: an image one
 *   sample per binned pixel, the other read modes one sample per detector
 *   column and row, a binned row repeated over the rows it covers. Values
 *   are scaled between the smallest and largest value of the frame in that
 *   area: grey samples 0 to 255 or 65535, palette indices 28 to 227. A
 *   position outside the frames: ST_ARG3_INVALID; another type:
 *   ST_ARG4_INVALID; an area wider or higher than 65535 samples: ST_ERROR.
 *   It first ends an acquisition that has finished, answering the error that
 *   ended it, if any.
 */
TARVO_API TarvoStatus TARVO_CALL SaveAsEDF(const char* path, int32_t mode);
TARVO_API TarvoStatus TARVO_CALL SaveAsTiff(const char* path, const char* palette, int32_t position,
                                            int32_t type);

/* ---- Bitmaps and the clipboard -----------------------------------------------
 * SaveAsBmp(path, palette, lower, upper): the last acquisition as 8-bit palette
 *   bitmaps, one file per frame: `path` itself for one frame; with several,
 *   the frame number from 0 in three digits before the extension (run.bmp:
 *   run000.bmp, run001.bmp, ...). Each shows the first read-out area, its
 *   bottom row at the bottom. A value v below `lower` has colour 10 of the
 *   palette, above `upper` colour 245, otherwise colour
 *   28 + (v - lower) x 200 / (upper - lower + 1), 28 to 227. `lower` and
 *   `upper` both 0 mean the smallest and largest value of frame 1.
 * The palette file (`palette`, null for none): up to 256 colours, each three
 *   decimal numbers red, green and blue (0..255), separated by any white
 *   space. Colours the file does not give are grey (i, i, i), except that the
 *   one where its numbers end repeats the one before; a file that cannot be
 *   opened gives the grey ramp.
 * SaveToClipBoard(palette): frame 1 of the last acquisition as such a bitmap,
 *   between its own smallest and largest value, on the clipboard; the bitmap
 *   goes through the file x.bmp in the root of drive C: (on Linux, in the
 *   temporary directory), which stays there.
 *   ST_ERROR when the clipboard cannot be opened (nothing is written) or does
 *   not take the bitmap; when the file cannot be written the clipboard keeps
 *   what it held.
 * Both: ST_NOT_INITIALIZED before an acquisition was prepared with the current
 *   settings; while acquiring ST_ACQUIRING (SaveAsBmp first ends an
 *   acquisition that has finished, answering the error that ended it, if
 *   any); the answer of GetAcquiredData when it fails, and then nothing is
 *   written; ST_ARG1_INVALID when a file cannot be opened or written whole (a
 *   full disk), the files of earlier frames staying.
 */
TARVO_API TarvoStatus TARVO_CALL SaveAsBmp(const char* path, const char* palette, int32_t lower,
                                           int32_t upper);
TARVO_API TarvoStatus TARVO_CALL SaveToClipBoard(const char* palette);

/* ---- The head record ---------------------------------------------------------
 * A head with the I2C sequencer carries its own description (sensor, speeds,
 * calibration, clock-pattern files) in an EEPROM; these move it between the
 * head and an INI file of the detector configuration's form. Both apply the
 * record to the camera's settings, so the next preparation programs the head
 * again; both answer ST_NOT_INITIALIZED for a camera never opened and
 * ST_ACQUIRING while it acquires.
 * SaveEEPROMToFile(path): reads the head's record and writes its INI form.
 *   ST_NOT_AVAILABLE for a head without the sequencer, ST_NOT_INITIALIZED when
 *   the record can't be read from the head, ST_ARG1_INVALID when the file
 *   can't be written whole.
 * LoadEEPROM(path): a service operation, allowed only while key Debug of
 *   section "System" of detector.ini is not 0 (else ST_ERROR, nothing done).
 *   Writes the file's record into the head's EEPROM; what the file has no keys
 *   for keeps the head's values. A bare file name is taken from the current
 *   directory. ST_LOAD_FAILED when the file can't be read or the EEPROM not
 *   written (which leaves it write-protected).
 */
TARVO_API TarvoStatus TARVO_CALL SaveEEPROMToFile(const char* path);
TARVO_API TarvoStatus TARVO_CALL LoadEEPROM(const char* path);

/* ---- Hardware pass-through ---------------------------------------------------
 * Requests handed almost unchanged to the camera's controller or its head; each
 * answers the controller's status unless said otherwise.
 * SetShutter(type, mode, closing ms, opening ms): type 0 or 1; mode 0 (auto),
 *   1 (open) or 2 (closed); times not below 0. Repeating the stored values
 *   sends nothing. An idle camera.
 * OutAuxPort, InAuxPort: port 1 to 4; any state but 0 drives the port high.
 * Client events. The client makes the event and keeps it; the library keeps
 *   its own copy of the handle, so the client may close its one. A null handle
 *   stops the signalling. On Windows the handle is an event object's HANDLE,
 *   which the library sets. On Linux it is a file descriptor open for writing,
 *   normally an eventfd(2), passed as (void*)(intptr_t)fd (so descriptor 0
 *   can't be passed): the library adds 1 to it by writing the 8-byte value 1,
 *   and skips a descriptor that can't take the write at once. ST_ARG1_INVALID
 *   for a handle that names nothing the library can signal.
 * SetDriverEvent: signalled for each image once it can be read, for each
 *   notification of the PCI card's driver, and when the acquisition is
 *   aborted. Any state (ST_NOT_INITIALIZED for a camera never opened, and for
 *   any failure). Call it after Initialize; the next opening of the camera
 *   forgets it.
 * SetAcqStatusEvent: signalled when the PCI card reports a change of the
 *   camera event status, which GetCameraEventStatus reads; as SetDriverEvent.
 * SetUserEvent: an idle camera; handed to the PCI card's driver.
 * SetPCIMode(mode, value): mode 1 only. SetStorageMode(mode): 0 or 1; an idle
 *   camera. SetNextAddress, SetNextAddress16, UnMapPhysicalAddress: any state
 *   but not initialised.
 * SetDMAParameters(images, seconds): images not below 0 (kept even when the
 *   seconds are refused), seconds not below 0. GetImagesPerDMA: images per DMA
 *   transfer of the prepared acquisition. GetPhysicalDMAAddress,
 *   GetSlotBusDeviceFunction (0xFFFF each when unknown): the PCI card's.
 * I2CBurstWrite, I2CBurstRead, I2CReset, I2CWrite, I2CRead: raw transfers on
 *   the head's bus, an idle camera; I2CRead also while USB camera types 4 and
 *   6 acquire.
 * GetMCPGain(10, gains, photo-electrons): the intensifier's gain calibration;
 *   ST_NOT_AVAILABLE unless the camera is a USB intensified one.
 * IsInternalMechanicalShutter: 1 when the head has its own shutter;
 *   ST_NOT_AVAILABLE (0 written) for a head without the I2C sequencer.
 * DisableI2CWritingToVertClockVoltAmp(flag), SetEMClockCompensation(flag):
 *   service switches, allowed only while key Debug of section "System" of
 *   detector.ini is not 0 (else ST_ERROR). The first answers ST_ARG1_INVALID
 *   when the switch is already so. Compensation off sends the head's voltage
 *   converter its two commands at once; on takes effect with the next EM gain.
 * SetGain(0 to 255), SetMCPGating(0 or 255), SetGateMode(mode): an
 *   intensified head's gain, MCP gating and gate mode (0 to 5, else
 *   ST_ARG1_INVALID from the head); an idle camera; the next preparation sends
 *   the head's set-up again. The gain is kept even when the head refuses it,
 *   the gate mode only when the head takes it. On a USB camera without an
 *   intensifier ST_NOT_INTENSIFIED_USB.
 * GetHVflag(flag), GetMCPVoltage(volts): the USB intensified head's
 *   high-voltage flag (1 on) and MCP voltage from its calibration; -1 and
 *   ST_NOT_AVAILABLE on any other head or when no steady reading was had;
 *   GetMCPVoltage answers ST_ERROR when the calibration's two points share
 *   their raw value.
 * SetPixelMode: ST_NOT_SUPPORTED.
 */
TARVO_API TarvoStatus TARVO_CALL SetShutter(int32_t type, int32_t mode, int32_t closingMs,
                                            int32_t openingMs);
TARVO_API TarvoStatus TARVO_CALL OutAuxPort(int32_t port, int32_t state);
TARVO_API TarvoStatus TARVO_CALL InAuxPort(int32_t port, int32_t* state);
TARVO_API TarvoStatus TARVO_CALL SetDriverEvent(void* event);
TARVO_API TarvoStatus TARVO_CALL GetCameraEventStatus(uint32_t* status);
TARVO_API TarvoStatus TARVO_CALL SetAcqStatusEvent(void* event);
TARVO_API TarvoStatus TARVO_CALL SetPCIMode(uint32_t mode, uint32_t value);
TARVO_API TarvoStatus TARVO_CALL SetUserEvent(void* event);
TARVO_API TarvoStatus TARVO_CALL SetStorageMode(int32_t mode);
TARVO_API TarvoStatus TARVO_CALL SetNextAddress(int32_t a, int32_t b, int32_t c, int32_t d,
                                                int32_t e);
TARVO_API TarvoStatus TARVO_CALL SetNextAddress16(int32_t a, int32_t b, int32_t c, int32_t d,
                                                  int32_t e);
TARVO_API TarvoStatus TARVO_CALL UnMapPhysicalAddress(void);
TARVO_API TarvoStatus TARVO_CALL SetDMAParameters(int32_t maxImagesPerDma, float secondsPerDma);
TARVO_API TarvoStatus TARVO_CALL GetImagesPerDMA(uint32_t* images);
TARVO_API TarvoStatus TARVO_CALL GetPhysicalDMAAddress(uint32_t* first, uint32_t* second);
TARVO_API TarvoStatus TARVO_CALL GetSlotBusDeviceFunction(uint32_t* slot, uint32_t* bus,
                                                          uint32_t* device, uint32_t* function);
TARVO_API TarvoStatus TARVO_CALL I2CBurstWrite(uint8_t device, uint32_t count, const uint8_t* data);
TARVO_API TarvoStatus TARVO_CALL I2CBurstRead(uint8_t device, int32_t count, uint8_t* data);
TARVO_API TarvoStatus TARVO_CALL I2CReset(void);
TARVO_API TarvoStatus TARVO_CALL I2CRead(uint8_t device, uint8_t reg, uint8_t* value);
TARVO_API TarvoStatus TARVO_CALL I2CWrite(uint8_t device, uint8_t reg, uint8_t value);
TARVO_API TarvoStatus TARVO_CALL GetMCPGain(int32_t count, int32_t* gains, float* photoElectrons);
TARVO_API TarvoStatus TARVO_CALL IsInternalMechanicalShutter(int32_t* internal);
TARVO_API TarvoStatus TARVO_CALL DisableI2CWritingToVertClockVoltAmp(uint32_t disable);
TARVO_API TarvoStatus TARVO_CALL SetEMClockCompensation(int32_t compensate);
TARVO_API TarvoStatus TARVO_CALL SetPixelMode(int32_t a, int32_t b);
TARVO_API TarvoStatus TARVO_CALL SetGain(int32_t gain);
TARVO_API TarvoStatus TARVO_CALL SetMCPGating(uint32_t gating);
TARVO_API TarvoStatus TARVO_CALL SetGateMode(int32_t mode);
TARVO_API TarvoStatus TARVO_CALL GetHVflag(int32_t* flag);
TARVO_API TarvoStatus TARVO_CALL GetMCPVoltage(int32_t* voltage);

/* ---- Delay generators ---------------------------------------------------------
 * An intensified camera's gate comes from a delay generator: an external one on
 * the GPIB bus (type 0, 1 or 2, reached through the bus library "GPIB-32.DLL")
 * or the head's own (type 3). GPIB is used only for a head whose Operation is
 * 5, with a board of 0 or more and an address of 1 or more. Unless said
 * otherwise each function answers ST_NOT_INITIALIZED, ST_ACQUIRING or
 * ST_HARDWARE_ERROR (camera only opened) first, and each setter marks the
 * settings changed, so they take effect at the next start.
 *
 * SetDelayGenerator: the generator for this process and the current camera;
 *   the device's status.
 * SetGate: gate delay, width and step in ns, kept in seconds; with GPIB in use
 *   the delay and width (truncated to whole ns) are also sent at once, and a bus
 *   call that fails, or a missing bus library, answers ST_GPIB_ERROR.
 * GPIBSend, GPIBReceive: no state check. The bus library's error number when a
 *   call fails, ST_GPIB_ERROR without the library. GPIBReceive receives at most
 *   length - 1 bytes and puts a zero after them (null buffer: ST_ARG3_INVALID;
 *   a length below 1: ST_ARG4_INVALID).
 * SetDDGTimes: t0 in ns, delay and width in ps. SetDDGTriggerMode is
 *   SetTriggerMode, SetDDGGain sets the intensifier gain (0..255).
 * SetDDGIOC, SetDDGColvane, SetDDGInsertionDelay: a switch, on for non-zero.
 * GetDDGIOCPulses: the integrate-on-chip pulses of one exposure at the
 *   frequency of SetDDGIOCFrequency (Hz).
 * SetDDGGateStep: a constant step in ps (step mode 0); a negative step or NaN
 *   answers ST_ARG1_INVALID. SetDDGVariableGateStep: step mode 0..3 (else
 *   ST_ARG1_INVALID) and, for modes 1..3, the mode's two coefficients; mode 0
 *   has none and ignores them.
 * SetDDGAddress: no state check; the head generator's four register codes and
 *   its I2C address, for every camera of the process.
 * GetDDGPulse: finds an optical pulse within `window` ps to `resolution` ps by
 *   single full-vertical-binning scans, raising the gain from 0 in steps of 25
 *   while nothing shows; writes the gate delay (after the 64 ns t0) and width
 *   that show it brightest. ST_ARG2_INVALID when nothing reaches 2000 counts
 *   before the first halving; a scan that fails answers its status. The gain,
 *   read mode and acquisition mode are restored on every path. Non-finite
 *   window or resolution: ST_ARG1_INVALID or ST_ARG2_INVALID; null outputs:
 *   ST_ARG3_INVALID, ST_ARG4_INVALID.
 */
TARVO_API TarvoStatus TARVO_CALL SetDelayGenerator(int32_t board, int16_t address, int32_t type);
TARVO_API TarvoStatus TARVO_CALL SetGate(float delay, float width, float step);
TARVO_API TarvoStatus TARVO_CALL GPIBSend(int32_t board, uint16_t address, const char* text);
TARVO_API TarvoStatus TARVO_CALL GPIBReceive(int32_t board, uint16_t address, char* buffer,
                                             int32_t length);
TARVO_API TarvoStatus TARVO_CALL SetDDGTimes(double t0, double delay, double width);
TARVO_API TarvoStatus TARVO_CALL SetDDGTriggerMode(int32_t mode);
TARVO_API TarvoStatus TARVO_CALL SetDDGGain(int32_t gain);
TARVO_API TarvoStatus TARVO_CALL SetDDGIOC(int32_t flag);
TARVO_API TarvoStatus TARVO_CALL SetDDGColvane(int32_t flag);
TARVO_API TarvoStatus TARVO_CALL SetDDGInsertionDelay(int32_t flag);
TARVO_API TarvoStatus TARVO_CALL SetDDGIOCFrequency(double frequency);
TARVO_API TarvoStatus TARVO_CALL GetDDGIOCPulses(int32_t* pulses);
TARVO_API TarvoStatus TARVO_CALL SetDDGGateStep(double step);
TARVO_API TarvoStatus TARVO_CALL SetDDGVariableGateStep(int32_t mode, double p1, double p2);
TARVO_API TarvoStatus TARVO_CALL SetDDGAddress(uint8_t t0Code, uint8_t delayCode, uint8_t endCode,
                                               uint8_t startCode, uint8_t address);
TARVO_API TarvoStatus TARVO_CALL GetDDGPulse(double window, double resolution, double* delay,
                                             double* width);

#ifdef __cplusplus
}
#endif

#endif /* TARVO_H */
