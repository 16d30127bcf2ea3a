/*
 * tarvo.h - the C interface of the Tarvo camera library, and its reference.
 *
 * Tarvo drives cooled scientific CCD cameras on a PCI controller card or on
 * USB. This header is all a client needs: plain C99 (it compiles as C++
 * too), fixed-width types from <stdint.h> and no other header. The
 * conventions below hold for every function unless its own text says
 * otherwise.
 *
 * STATUS NUMBERS
 *   Every function except IdTarvoDll returns a TarvoStatus: ST_SUCCESS (20002)
 *   when it did what it was asked, otherwise one of the ST_ numbers below and
 *   no other. A number that the camera's controller or driver answers is
 *   passed on as it stands. A failed allocation inside the library answers
 *   ST_MEMORY_ERROR and any other internal failure ST_ERROR: no function
 *   throws, aborts the process, or reports a failure as success.
 *
 * THE CURRENT CAMERA
 *   Up to 8 cameras are served. Every camera function acts on the current
 *   camera, chosen with SetCurrentCamera; it is one value for the whole
 *   process, not one per thread. WaitForAcquisitionByHandle is the one camera
 *   function that names its camera.
 *
 * CAMERA STATES AND GUARDS
 *   A camera is in one of four states:
 *     3  not initialised: at load and after ShutDown;
 *     2  opened: InitializeDevice read its configuration and opened its
 *        device, or Initialize failed part of the way through the start-up;
 *     0  idle: Initialize completed the start-up;
 *     1  acquiring: from StartAcquisition until GetStatus (or a getter that
 *        finds the acquisition ended) or AbortAcquisition makes it idle.
 *   A function first applies the guard marked beside it, in square brackets,
 *   and answers at the first state that it refuses:
 *     [any]     no state check. Those that read the camera's settings or its
 *               controller answer ST_NOT_INITIALIZED for a camera never
 *               opened.
 *     [opened]  3: ST_NOT_INITIALIZED.                     Runs in 2, 0, 1.
 *     [idle]    3: ST_NOT_INITIALIZED; 1: ST_ACQUIRING.     Runs in 2, 0.
 *     [ready]   3: ST_NOT_INITIALIZED; 1: ST_ACQUIRING;
 *               2: ST_HARDWARE_ERROR.                       Runs in 0.
 *     [live]    3: ST_NOT_INITIALIZED; 2: ST_HARDWARE_ERROR. Runs in 0, 1.
 *   [ready] and [live] mark the functions that talk to the controller, which a
 *   camera whose start-up failed cannot do. A function marked [F] has the
 *   guard of the function F that it calls.
 *
 * ARGUMENTS
 *   After the guard a function checks its arguments in their order and
 *   answers for the first invalid one by its position: ST_ARG1_INVALID,
 *   ST_ARG2_INVALID, ST_ARG3_INVALID, ST_ARG4_INVALID, ST_ARG5_INVALID,
 *   ST_ARG6_INVALID, ST_ARG7_INVALID (the numbers are not consecutive). A null
 *   pointer that would be read or written is invalid. ST_ARG1_INVALID also
 *   answers an unknown camera index or handle, and ST_ARG2_INVALID an array
 *   whose size does not fit the data. Only when every check has passed does a
 *   function store or send anything. Texts passed in are zero-terminated 8-bit
 *   strings; arrays passed in are only read.
 *
 * SETTINGS
 *   A setting is stored with the camera's settings and sent to the camera by
 *   the next PrepareAcquisition or StartAcquisition, which always work from
 *   the settings as they are then, unless its text says that it is sent at
 *   once. Changing a setting invalidates the prepared acquisition.
 *
 * UNITS
 *   Times in seconds, except where a function names ns, ps or ms. Temperatures
 *   in degrees Celsius. Pixel sizes in micrometres. Horizontal read-out speeds
 *   in microseconds per pixel on a head without the I2C sequencer and in MHz
 *   on a head with it; vertical shift speeds in microseconds per row. Columns
 *   and rows count from 1, rows upwards from the bottom of the sensor. An
 *   image is an array of pixel values, row after row, frames one after the
 *   other.
 *
 * THREADS
 *   Any thread may call the functions. Those that talk to a camera's
 *   controller or move its acquisition hold that camera's lock for their
 *   work, so they never interleave; which of two calls comes first, and
 *   selecting cameras from several threads, is the caller's affair.
 *   Initialize, InitializeDevice and ShutDown of one camera must not
 *   overlap. WaitForAcquisition blocks holding no lock: CancelWait,
 *   AbortAcquisition and the data getters may be called meanwhile from other
 *   threads. The library runs threads of its own for each open camera (its
 *   device's and the temperature monitor), and client events are signalled
 *   from them. A program that exits or unloads the library without ShutDown
 *   has its cameras closed as ShutDown would close them. On Windows, though,
 *   the library stays loaded until the process ends, so FreeLibrary leaves
 *   its cameras running; at the end of the process only the current camera's
 *   cooler is switched off, as ShutDown would switch it off (cooler mode 0,
 *   the camera idle, no call of the library under way), and the system closes
 *   the devices.
 *
 * CALLING CONVENTION
 *   On 32-bit Windows the functions use the stdcall convention (TARVO_CALL)
 *   and are exported from tarvo.dll by their plain names; elsewhere they use
 *   the platform's C convention.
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

/* ---- Status numbers -------------------------------------------------------- */
#define ST_SUCCESS 20002u                /* done as asked */
#define ST_NO_DEVICE 20003u              /* device not open, or the USB camera not present */
#define ST_BUFFER_SIZE_ZERO 20004u       /* buffers asked for no pixels or no images */
#define ST_REPLY_MISMATCH 20005u         /* the controller answered another command */
#define ST_LOAD_FAILED 20006u            /* controller program or head record not loaded */
#define ST_NOT_AVAILABLE 20007u          /* the camera has no such feature */
#define ST_MEMORY_ERROR 20010u           /* allocation or buffer locking failed; driver too old */
#define ST_HARDWARE_ERROR 20013u         /* only opened (state 2), or a wrong controller answer */
#define ST_NO_READOUT_ROWS 20015u        /* the settings read no rows; nothing was sent */
#define ST_DRIVER_IO_FAILED 20017u       /* a driver call failed; an acquisition error */
#define ST_DATA_TRANSFER_FAILED 20018u   /* the data transfer failed, or images were lost */
#define ST_DRIVER_ERROR_19 20019u        /* acquisition error reported by the driver */
#define ST_DRIVER_ERROR_22 20022u        /* acquisition error reported by the driver */
#define ST_NO_NEW_DATA 20024u            /* no image there; a wait cancelled or failed */
#define ST_DRIVER_ERROR_25 20025u        /* acquisition error reported by the driver */
#define ST_SPOOL_ERROR 20026u            /* spooling failed; the acquisition was aborted */
#define ST_TEMP_OFF 20034u               /* the cooler is off */
#define ST_TEMP_STABILIZED 20036u        /* the temperature has settled at the set point */
#define ST_TEMP_NOT_REACHED 20037u       /* the temperature is away from the set point */
#define ST_TEMP_OUT_OF_RANGE 20038u      /* it left the set point after reaching it */
#define ST_ERROR 20049u                  /* general failure */
#define ST_FPGA_LOAD_FAILED 20052u       /* the controller did not load the FPGA image */
#define ST_FPGA_FILE_MISSING 20053u      /* the FPGA image is neither on disk nor built in */
#define ST_GPIB_ERROR 20054u             /* a GPIB transfer failed, or no GPIB library */
#define ST_DMA_SETUP_FAILED 20055u       /* the controller refused the DMA page list */
#define ST_SIZE_MISMATCH 20064u          /* background or reference frame of another size */
#define ST_ARG1_INVALID 20066u           /* argument 1; an unknown camera index or handle */
#define ST_ARG2_INVALID 20067u           /* argument 2; an array size that does not fit */
#define ST_ARG3_INVALID 20068u           /* argument 3 */
#define ST_ARG4_INVALID 20069u           /* argument 4 */
#define ST_ACQUIRING 20072u              /* the camera is acquiring */
#define ST_IDLE 20073u                   /* the camera is not acquiring */
#define ST_NOT_INITIALIZED 20075u        /* not initialised, or nothing prepared yet */
#define ST_ARG5_INVALID 20076u           /* argument 5 */
#define ST_ARG6_INVALID 20077u           /* argument 6 */
#define ST_INVALID_MODE 20078u           /* not in the current acquisition mode */
#define ST_FILTER_MODE_CONFLICT 20079u   /* the data filter does not suit the mode */
#define ST_I2C_NO_ACK 20081u             /* an I2C transfer was not acknowledged */
#define ST_ARG7_INVALID 20083u           /* argument 7 */
#define ST_USB_LIMIT 20089u              /* not high speed, or a track too narrow for USB */
#define ST_IOC_FREQUENCY_TOO_HIGH 20090u /* integrate-on-chip frequency too high */
#define ST_SPECTROGRAPH_ERROR 20091u     /* the spectrograph's camera check failed */
#define ST_SPECTROGRAPH_LIMIT 20092u     /* a spectrograph move hit its limit switch */
#define ST_NOT_INTENSIFIED_USB 20130u    /* a USB camera without an intensifier */
#define ST_INTENSIFIER_STATUS_SET 20131u /* intensifier status bits were read and set */
#define ST_OW_WRITE_FAILED 20150u        /* 1-Wire: a write did not verify; bad mode */
#define ST_OW_ADDRESS_ERROR 20151u       /* 1-Wire: address beyond the device; copy failed */
#define ST_OW_NOT_SUPPORTED 20152u       /* 1-Wire: the device lacks the operation */
#define ST_OW_INIT_FAILED 20153u         /* 1-Wire: the device search failed */
#define ST_OW_NOT_INITIALIZED 20154u     /* 1-Wire: the network is not initialised */
#define ST_OW_BAD_INDEX 20155u           /* 1-Wire: a device index beyond those found */
#define ST_NOT_SUPPORTED 20991u          /* the function is not supported */

/* ==== Life cycle and cameras =================================================
 * Cameras are numbered by camera index, USB cameras first, then the PCI
 * cards. A handle is the camera index plus 100, given out by GetCameraHandle
 * and the same at every call.
 * GetAvailableCameras(count) [any]: the cameras found when the library was
 *   loaded.
 * GetCameraHandle(index, handle) [any]: ST_ARG1_INVALID for an index outside
 *   0 .. count - 1.
 * SetCurrentCamera(handle) [any]: makes the camera of the handle current;
 *   ST_ARG1_INVALID, and no change, for a handle never given out (0 too).
 * GetCurrentCamera(handle) [any]: the current camera's handle; 0 before one
 *   was given out for it. Camera index 0 is current at load.
 * GetNumberDevices(count) [any], SelectDevice(device) [any], GetID(device,
 *   id) [opened]: the older single-device interface, with one device,
 *   number 0 (GetID writes 0).
 *
 * Initialize(dir) [own rule]: opens the current camera when needed and
 *   completes its start-up; dir is the directory of detector.ini (or the file
 *   itself); null or "" means the directory of the library. On success the
 *   camera is idle (state 0). After a failed start-up the camera stays opened
 *   (state 2): Initialize may be called again, and the functions that talk to
 *   the controller answer ST_HARDWARE_ERROR. On a camera that is already idle
 *   or acquiring Initialize answers ST_SUCCESS and changes nothing.
 * InitializeDevice(dir) [own rule]: only the opening part: reads the
 *   configuration and opens the device (state 2); again on an opened camera
 *   it reads and opens anew; on an idle or acquiring one ST_SUCCESS, nothing
 *   done. A USB camera is first given its firmware and its head record is
 *   read; when that fails the camera stays not initialised (ST_USB_LIMIT for
 *   a connection that is not high speed).
 * ShutDown() [own rule]: ends a running acquisition and a waiting
 *   WaitForAcquisition, switches the cooler off unless SetCoolerMode(1) asked
 *   to keep it running, and returns the camera to state 3; always ST_SUCCESS.
 */
TARVO_API TarvoStatus TARVO_CALL GetAvailableCameras(int32_t* count);
TARVO_API TarvoStatus TARVO_CALL GetCameraHandle(int32_t cameraIndex, int32_t* handle);
TARVO_API TarvoStatus TARVO_CALL SetCurrentCamera(int32_t handle);
TARVO_API TarvoStatus TARVO_CALL GetCurrentCamera(int32_t* handle);
TARVO_API TarvoStatus TARVO_CALL GetNumberDevices(int32_t* count);
TARVO_API TarvoStatus TARVO_CALL SelectDevice(int32_t device);
TARVO_API TarvoStatus TARVO_CALL GetID(int32_t device, int32_t* id);
TARVO_API TarvoStatus TARVO_CALL Initialize(const char* directory);
TARVO_API TarvoStatus TARVO_CALL InitializeDevice(const char* directory);
TARVO_API TarvoStatus TARVO_CALL ShutDown(void);

/* ==== Information =============================================================
 * GetDetector(width, height) [idle]: the sensor size in pixels.
 * GetHeadModel(model) [idle]: the head model text; `model` must hold 261
 *   bytes.
 * GetControllerCardModel(model) [opened]: the controller card model, at most
 *   10 characters; `model` must hold 11 bytes.
 * GetHardwareVersion [ready]: the card's four hardware numbers and the
 *   camera's firmware version and build.
 * GetSoftwareVersion [ready]: the EPROM version and controller program
 *   version, the driver's revision and version, and this library's revision
 *   and version.
 * IdTarvoDll() [any]: returns 1, the mark of this library (not a status).
 * GetCameraSerialNumber(number) [idle]: the serial number of the controller.
 * GetDICameraInfo(info) [idle]: a 37-byte record: three model bytes, the
 *   camera name in 30 bytes with its terminator, the head's serial number
 *   (uint32, little-endian).
 * GetPixelSize(width, height) [opened]: in micrometres.
 * GetCapabilities(caps) [opened]: set caps->size to the bytes of the record
 *   you pass; only the words it covers are written. values[3] is the camera
 *   type: 0 head class 1, 1 a head with the I2C sequencer, 2 a
 *   photon-counting head class, 3 electron multiplying, 4 conventional, 5
 *   intensified, 7 to 10 the USB camera types 4, 6, 8 and 10. values[8] is the
 *   pixel rate in Hz (0 on USB). The other words are flag sets.
 * GetCameraInformation(index, information) [opened]: 0 for a PCI camera; for
 *   a USB camera bit 0, then bit 1 once the USB library is loaded (else
 *   ST_NO_DEVICE), bit 2 on a high-speed connection (else ST_USB_LIMIT); on
 *   an intensified USB head bits 3, 4 and 5 for its three status readings
 *   that are in range (ST_INTENSIFIER_STATUS_SET when one is not). `index` is
 *   not used.
 */
typedef struct TarvoCapabilities {
  uint32_t size; /* bytes of this record, set by the caller */
  uint32_t values[9];
} TarvoCapabilities;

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
TARVO_API int32_t TARVO_CALL IdTarvoDll(void);
TARVO_API TarvoStatus TARVO_CALL GetCameraSerialNumber(int32_t* number);
TARVO_API TarvoStatus TARVO_CALL GetDICameraInfo(void* info);
TARVO_API TarvoStatus TARVO_CALL GetPixelSize(float* width, float* height);
TARVO_API TarvoStatus TARVO_CALL GetCapabilities(TarvoCapabilities* caps);
TARVO_API TarvoStatus TARVO_CALL GetCameraInformation(int32_t index, int32_t* information);

/* ==== Acquisition settings ======================================================
 * All [idle] except where marked.
 * SetAcquisitionMode(mode): 1 single scan, 2 accumulate, 3 kinetic series, 4
 *   fast kinetics, 5 run till abort, 6 frame transfer, 7 run till abort with
 *   frame transfer, 9 a kinetic series whose first frame is dropped. In modes
 *   5 and 7 the series is as long as the ring; modes 5, 7 and 9 take one
 *   accumulation and no cycle times, and refuse others with ST_ARG1_INVALID.
 * SetFrameTransferMode(mode): 1 turns accumulate, kinetic series and run till
 *   abort into their frame-transfer forms, 0 back again.
 * SetNumberAccumulations(number), SetAccumulationCycleTime(seconds),
 *   SetNumberKinetics(number), SetKineticCycleTime(seconds).
 * SetExposureTime(seconds): 0 or more; above 32678 s it is 32678 s.
 * SetFastKineticsEx(exposed rows, series length, exposure seconds, read mode
 *   0 or 4, hbin, vbin, offset): the series must fit the sensor; a head
 *   without the I2C sequencer takes binning 1 and offset 0. On a head with it
 *   the exposed rows are read from `offset` rows above the bottom, and an
 *   offset that takes them off the sensor gives ST_ARG7_INVALID.
 *   SetFastKinetics [SetFastKineticsEx] has offset 0.
 * GetNumberFKVShiftSpeeds, SetFKVShiftSpeed(index), GetFKVShiftSpeedF(index,
 *   microseconds per row), GetFKVShiftSpeed [GetFKVShiftSpeedF] (the same,
 *   truncated): the fast-kinetics shift speeds.
 * GetFKExposureTime(seconds): the exposure that fast kinetics really uses;
 *   ST_INVALID_MODE in any other acquisition mode.
 * GetAcquisitionTimings(exposure, accumulation cycle, kinetic cycle): the
 *   times that the camera will really use; it prepares the acquisition when
 *   the settings changed. ST_INVALID_MODE in fast kinetics (see
 *   GetFKExposureTime), and on a head with the I2C sequencer whose clock
 *   patterns can't run the settings.
 * SetAcquisitionType(type): 0 data, 1 background, 2 reference, 3.
 * SetDataType(type): 1 to 18, the form of GetAcquiredFloatData.
 * SetKestrelab(width, height): a custom sensor size for multi-track read-out.
 * SetVirtualChip(state): stored; it changes the size of a fast-kinetics
 *   image.
 * SetVerticalRowBuffer(rows) [opened]: stored as given, also while acquiring.
 * The trigger mode is set with the shutter, below.
 */
TARVO_API TarvoStatus TARVO_CALL SetAcquisitionMode(int32_t mode);
TARVO_API TarvoStatus TARVO_CALL SetFrameTransferMode(int32_t mode);
TARVO_API TarvoStatus TARVO_CALL SetNumberAccumulations(int32_t number);
TARVO_API TarvoStatus TARVO_CALL SetAccumulationCycleTime(float time);
TARVO_API TarvoStatus TARVO_CALL SetNumberKinetics(int32_t number);
TARVO_API TarvoStatus TARVO_CALL SetKineticCycleTime(float time);
TARVO_API TarvoStatus TARVO_CALL SetExposureTime(float time);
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

/* ==== Read modes and read-out areas =================================================
 * All [idle] except where marked. Columns and rows count from 1, rows upwards
 * from the bottom of the sensor.
 * SetReadMode(mode): 0 full vertical binning, 1 multi-track, 2 random tracks,
 *   3 single track, 4 image, 5 complex image; it sends the shutter word at
 *   once and answers its status.
 * SetMultiTrack(number, height, offset, bottom out, gap out): evenly spaced
 *   tracks; gives the first track's bottom row and the rows between tracks.
 * SetSingleTrack(centre row, height).
 * SetSingleTrackHBin, SetMultiTrackHBin, SetCustomTrackHBin, SetFVBHBin
 *   (binning): 1 to 64.
 * SetFullImage(hbin 1..16, vbin); SetImage(hbin, vbin, first column, last
 *   column, first row, last row): whole bins only.
 * SetRandomTracks(count, pairs): `count` (first row, last row) pairs,
 *   ascending and not overlapping; on a PCI camera tracks that touch must have
 *   the same height and are read as one area. A head with the I2C sequencer
 *   also takes (0, 0) followed by `count` areas of six values: first row, last
 *   row, first column, last column, binning, 0. ST_USB_LIMIT for an area
 *   narrower than a USB camera reads.
 * SetComplexImage(count 1..30, areas of six values: first row, first column,
 *   last row, last column, hbin, vbin): over the same columns, ascending, with
 *   a free row between areas (a head with the I2C sequencer: as random
 *   tracks).
 * SetPhotonCounting(state), SetPhotonCountingThreshold(min, max; 1 <= min <=
 *   max < 65356) [ready]: stored on head class 5 only (elsewhere ST_SUCCESS,
 *   no effect).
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

/* ==== Speeds, amplifiers and gains ====================================================
 * All [idle] except where marked. Horizontal speeds: microseconds per pixel
 * on a head without the I2C sequencer, MHz on a head with it (per A/D channel
 * and output amplifier). Vertical speeds: microseconds per row.
 * GetNumberHorizontalSpeeds, SetHorizontalSpeed(index), GetHorizontalSpeed(
 *   index, speed rounded), GetNumberVerticalSpeeds, GetVerticalSpeed(index,
 *   speed), SetVerticalSpeed(index): the older speed functions.
 * GetNumberADChannels, SetADChannel(channel), GetBitDepth(channel, bits)
 *   [opened]: a head without the I2C sequencer has one 16-bit channel, chosen
 *   by the speed.
 * GetNumberHSSpeeds(channel, amplifier, count), GetHSSpeed(channel,
 *   amplifier, index, speed), SetHSSpeed(amplifier, index): the horizontal
 *   speeds of the selected channel for an amplifier. A head without the I2C
 *   sequencer has one list of speeds and looks at neither channel nor amplifier.
 * GetNumberVSSpeeds, GetVSSpeed(index, speed), SetVSSpeed(index).
 * GetFastestRecommendedVSSpeed(index, speed): the fastest vertical speed that
 *   is not faster than the head's normal one (the last one when all are);
 *   ST_NOT_AVAILABLE for a head without vertical speeds.
 * GetNumberVSAmplitudes, SetVSAmplitude(amplitude): the vertical clock
 *   amplitude.
 * GetNumberAmp [opened], GetAmpDesc(amplifier, name, length) [opened]: at most
 *   `length` bytes of the amplifier's name, terminator included;
 *   SetOutputAmplifier(amplifier). GetAmpMaxSpeed [any] answers
 *   ST_NOT_SUPPORTED.
 * SetBaselineClamp(state), SetHighCapacity(state): 0 or 1.
 * GetNumberPreAmpGains, GetPreAmpGain(index, gain), SetPreAmpGain(index);
 *   IsPreAmpGainAvailable(channel, amplifier, speed index, gain, status out):
 *   status 1 when the head is calibrated for that gain at that speed.
 * SetFanMode(mode): 0 full, 1 low, 2 off; answers the status of the head's
 *   write.
 * GetRegisterDump(mode), SetRegisterDump(mode) [opened]: the register dump
 *   switch.
 * The EM gain has its own section below.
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
TARVO_API TarvoStatus TARVO_CALL GetRegisterDump(int32_t* mode);
TARVO_API TarvoStatus TARVO_CALL SetRegisterDump(int32_t mode);

/* ==== Acquisition control ====================================================
 * An acquisition: PrepareAcquisition (optional) checks the settings and hands
 * them to the controller; StartAcquisition prepares when needed and starts;
 * the camera then acquires until GetStatus finds the acquisition ended or
 * AbortAcquisition stops it.
 * PrepareAcquisition [ready]: ST_SIZE_MISMATCH when the background or
 *   reference frame that the data type needs has another size than one image;
 *   ST_FILTER_MODE_CONFLICT (see SetFilterMode); otherwise the status of the
 *   controller set-up or of the buffers (for instance ST_BUFFER_SIZE_ZERO,
 *   ST_MEMORY_ERROR, ST_NO_READOUT_ROWS). A preparation that fails starts
 *   nothing.
 * StartAcquisition [PrepareAcquisition]: the camera is acquiring when it
 *   answers ST_SUCCESS.
 * AbortAcquisition: 3: ST_NOT_INITIALIZED; 0: ST_IDLE (nothing runs); 2:
 *   ST_HARDWARE_ERROR; while acquiring the abort's status, and the camera is
 *   idle.
 * GetStatus(status) [opened]: writes ST_IDLE, ST_ACQUIRING, or the error that
 *   ended the acquisition (ST_DRIVER_IO_FAILED, ST_DATA_TRANSFER_FAILED, also
 *   after a circular-buffer overrun lost images, ST_DRIVER_ERROR_19, _22, _25,
 *   ST_SPOOL_ERROR); an ended acquisition leaves the camera idle. An error is
 *   written once, by the call that ends the acquisition.
 * WaitForAcquisition [any]: blocks, holding no lock, until an image arrives
 *   or the acquisition ends; ST_SUCCESS, or ST_NO_NEW_DATA when CancelWait or
 *   ShutDown released it or the camera is not initialised.
 *   WaitForAcquisitionByHandle(handle) [any] waits on the camera of a handle
 *   (ST_ARG1_INVALID for one never given out). CancelWait [any] releases a
 *   wait on the current camera.
 * FreeInternalMemory [ready]: gives the acquisition buffers back.
 * SetMessageWindow(window) [idle]: the window is not used.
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

/* ==== Acquired data and the circular buffer ===================================
 * Images are `size` values long in all: n pixels each, n following from the
 * read-out areas of the prepared acquisition, frames one after the other.
 * ST_ARG2_INVALID (ST_ARG4_INVALID for GetImages) when `size` is not the
 * number of values asked for, or the settings have changed since the
 * acquisition was prepared; ST_NOT_INITIALIZED before any preparation. The
 * 16-bit forms give the low 16 bits of each value.
 * GetAcquiredData(array, size) [ready], GetAcquiredData16 and
 *   GetAcquiredFloatData [GetAcquiredData]: the whole acquisition, once it has
 *   ended: `size` = n times the frames (the series length in a kinetic
 *   series, the sub-images in fast kinetics, else 1). While acquiring they
 *   first ask whether the acquisition has ended: one whose end the call finds
 *   answers the error that ended it, if any, once, and is then read; a running
 *   one answers ST_ACQUIRING. GetAcquiredFloatData converts by the data type
 *   (SetDataType), with the background and reference frames; a background or
 *   reference acquisition stores its first frame as that frame.
 * GetNewData, GetNewData16, GetNewFloatData [live]: the newest image, or in a
 *   kinetic series every image so far (`size` = n times the series length).
 * GetAllDMAData [live]: the images of the current DMA block.
 * GetMostRecentImage, GetMostRecentImage16 [live]: the newest image.
 * GetNumberNewImages(first, last) [live]: the images that arrived and were
 *   not read yet, and are still held, numbered from 1. ST_NO_NEW_DATA when
 *   there are none.
 * GetImages, GetImages16(first, last, array, size, valid first, valid last)
 *   [live]: images first..last into consecutive frames; valid first and last
 *   give those of them that were new. Outside a series only new images are
 *   copied. ST_NO_NEW_DATA when no image is new; otherwise the last copy's
 *   status. In the run-till-abort modes an image is given out once.
 * GetOldestImage, GetOldestImage16 [live]: the oldest new image
 *   (ST_NO_NEW_DATA when none).
 * GetTotalNumberImagesAcquired(count), GetAcquisitionProgress(accumulations
 *   of the image in progress, images done; 0 when not acquiring),
 *   GetSpoolProgress(images spooled; 0 when not acquiring) [opened].
 * GetSizeOfCircularBuffer(size) [opened]: prepares the acquisition, answering
 *   as PrepareAcquisition when that fails, then writes the images the ring
 *   holds.
 * SetSpool(active, method, stem, frame buffer size) [idle]: active 0 or 1;
 *   method 0 spools 32-bit values, 1 16-bit values unless accumulating, 2
 *   16-bit values; `stem` (null: none) + image number from 1 + ".dat" names
 *   each file.
 * SetBackground(array, size) [idle] stores a copy of `size` values (not 0);
 *   GetBackground(array, size) [idle] copies it back (ST_ARG2_INVALID for
 *   another size) or zeros when none is stored. The background is one for the
 *   process; ShutDown forgets it.
 * GetMostRecentColorImage16(size, algorithm, red, green, blue) [any]: for
 *   a head with a complementary-colour mosaic sensor, the newest image of the
 *   whole sensor (an image read-out of every pixel, unbinned: `size` = width
 *   x height) as red, green and blue planes of `size` values each, rows as
 *   the image gives them. Algorithms: 0 a 2 x 2 cell, 1 the same less the mean
 *   of a dark region of the sensor, 2 a 3 x 3 neighbourhood, 3 the same less
 *   the dark mean. The outer rows and columns that an algorithm cannot reach
 *   are 0; results saturate at 0 and 65535. ST_ARG1_INVALID when `size` is
 *   not the sensor's, or not the prepared acquisition's image;
 *   ST_NOT_INITIALIZED for a camera never opened; otherwise the answer of
 *   GetMostRecentImage16 [live], so while acquiring too.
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
TARVO_API TarvoStatus TARVO_CALL GetMostRecentColorImage16(uint32_t size, int32_t algorithm,
                                                           uint16_t* red, uint16_t* green,
                                                           uint16_t* blue);

/* ==== Temperature and cooler ===================================================
 * Degrees Celsius. The cooler starts off, with set point 0.
 * SetTemperature(celsius) [ready]: a set point within GetTemperatureRange
 *   (else ST_ARG1_INVALID); sent at once when the cooler is on.
 * GetTemperatureRange(lowest, highest) [idle]: writes -999 to each first.
 * CoolerON [ready] sends the set point; CoolerOFF [ready] switches the cooler
 *   off (a failure leaves it on). Both answer ST_SUCCESS when nothing is to
 *   change.
 * GetTemperatureF(celsius) [ready], and GetTemperature [GetTemperatureF]
 *   truncated towards 0: writes -999 first. Answers ST_TEMP_STABILIZED,
 *   ST_TEMP_NOT_REACHED, ST_TEMP_OFF (the cooler is off; the temperature is
 *   still written), ST_TEMP_OUT_OF_RANGE (the head left its set point after
 *   reaching it), or ST_HARDWARE_ERROR when no temperature could be read. A
 *   head with the I2C sequencer is judged by the temperature monitor, which
 *   reads an idle head every 5 s: stabilised after 25 readings near the set
 *   point.
 * SetCoolerMode(mode) [idle]: 0 (ShutDown switches the cooler off) or 1 (it
 *   keeps running).
 */
TARVO_API TarvoStatus TARVO_CALL SetTemperature(int32_t celsius);
TARVO_API TarvoStatus TARVO_CALL GetTemperatureRange(int32_t* lowest, int32_t* highest);
TARVO_API TarvoStatus TARVO_CALL CoolerON(void);
TARVO_API TarvoStatus TARVO_CALL CoolerOFF(void);
TARVO_API TarvoStatus TARVO_CALL GetTemperatureF(float* celsius);
TARVO_API TarvoStatus TARVO_CALL GetTemperature(int32_t* celsius);
TARVO_API TarvoStatus TARVO_CALL SetCoolerMode(int32_t mode);

/* ==== Shutter and triggers ======================================================
 * SetShutter(type, mode, closing ms, opening ms) [ready]: type 0 or 1; mode 0
 *   (auto), 1 (open) or 2 (closed); times not below 0. Repeating the stored
 *   values sends nothing; otherwise the controller's status.
 * IsInternalMechanicalShutter(internal) [any]: 1 when the head has its own
 *   shutter; ST_NOT_AVAILABLE (0 written) for a head without the I2C
 *   sequencer.
 * SetTriggerMode(mode) [idle]: 0 internal, 1 external, 6 external start, 7
 *   external exposure; it sends the shutter word at once and answers its
 *   status.
 * SetFastExtTrigger(mode) [opened]: stored as given, also while acquiring.
 */
TARVO_API TarvoStatus TARVO_CALL SetShutter(int32_t type, int32_t mode, int32_t closingMs,
                                            int32_t openingMs);
TARVO_API TarvoStatus TARVO_CALL IsInternalMechanicalShutter(int32_t* internal);
TARVO_API TarvoStatus TARVO_CALL SetTriggerMode(int32_t mode);
TARVO_API TarvoStatus TARVO_CALL SetFastExtTrigger(int32_t mode);

/* ==== Intensifier gating and delay generators ===================================
 * An intensified head. On a USB camera without an intensifier the gain and
 * gate functions answer ST_NOT_INTENSIFIED_USB.
 * SetGain(gain 0..255), SetMCPGating(0 or 255), SetGateMode(mode 0..5, else
 *   ST_ARG1_INVALID from the head) [ready]: the intensifier's gain, MCP gating
 *   and gate mode; the next preparation sends the head's set-up again. The
 *   gain is kept even when the head refuses it, the gate mode only when the
 *   head takes it.
 * GetHVflag(flag), GetMCPVoltage(volts) [idle]: the USB intensified head's
 *   high-voltage flag (1 on) and MCP voltage from its calibration; -1 and
 *   ST_NOT_AVAILABLE on any other head or when no steady reading was had;
 *   GetMCPVoltage answers ST_ERROR when the calibration's two points share
 *   their raw value.
 * GetMCPGain(10, gains, photo-electrons) [idle]: the intensifier's gain
 *   calibration; ST_NOT_AVAILABLE unless the camera is a USB intensified one.
 *
 * The gate comes from a delay generator: an external one on the GPIB bus
 * (type 0, 1 or 2, reached through the bus library "GPIB-32.DLL") or the
 * head's own (type 3). GPIB is used only for a head whose Operation is 5,
 * with a board of 0 or more and an address of 1 or more. The functions
 * below are [ready] unless marked; the settings take effect at the next
 * start.
 * SetDelayGenerator(board, address, type): the generator for this process and
 *   the current camera; the device's status.
 * SetGate(delay, width, step): in ns, kept in seconds; with GPIB in use the
 *   delay and width (truncated to whole ns) are also sent at once, and a bus
 *   call that fails, or a missing bus library, answers ST_GPIB_ERROR.
 * GPIBSend(board, address, text), GPIBReceive(board, address, buffer, length)
 *   [any]: the bus library's error number when a call fails, ST_GPIB_ERROR
 *   without the library. GPIBReceive receives at most length - 1 bytes and
 *   puts a zero after them (null buffer: ST_ARG3_INVALID; a length below 1:
 *   ST_ARG4_INVALID).
 * SetDDGTimes(t0 ns, delay ps, width ps).
 * SetDDGTriggerMode [SetTriggerMode] is SetTriggerMode; SetDDGGain(gain)
 *   does what SetGain does.
 * SetDDGIOC, SetDDGColvane, SetDDGInsertionDelay(flag): a switch, on for
 *   non-zero.
 * SetDDGIOCFrequency(Hz); GetDDGIOCPulses(pulses): the integrate-on-chip
 *   pulses of one exposure at that frequency.
 * SetDDGGateStep(ps): a constant step (step mode 0); a negative step or NaN
 *   answers ST_ARG1_INVALID. SetDDGVariableGateStep(mode, p1, p2): step mode
 *   0..3 (else ST_ARG1_INVALID) and, for modes 1..3, the mode's two
 *   coefficients; mode 0 has none and ignores them.
 * SetDDGAddress(t0, delay, end and start register codes, I2C address) [any]:
 *   the head generator's four register codes and its I2C address, for every
 *   camera of the process.
 * GetDDGPulse(window ps, resolution ps, delay out, width out): finds an
 *   optical pulse within `window` to `resolution` by single full-vertical-
 *   binning scans, raising the gain from 0 in steps of 25 while nothing
 *   shows; writes the gate delay (after the 64 ns t0) and width that show it
 *   brightest. ST_ARG2_INVALID when nothing reaches 2000 counts before the
 *   first halving; a scan that fails answers its status. The gain, read mode
 *   and acquisition mode are restored on every path. Non-finite window or
 *   resolution: ST_ARG1_INVALID or ST_ARG2_INVALID; null outputs:
 *   ST_ARG3_INVALID, ST_ARG4_INVALID.
 */
TARVO_API TarvoStatus TARVO_CALL SetGain(int32_t gain);
TARVO_API TarvoStatus TARVO_CALL SetMCPGating(uint32_t gating);
TARVO_API TarvoStatus TARVO_CALL SetGateMode(int32_t mode);
TARVO_API TarvoStatus TARVO_CALL GetHVflag(int32_t* flag);
TARVO_API TarvoStatus TARVO_CALL GetMCPVoltage(int32_t* voltage);
TARVO_API TarvoStatus TARVO_CALL GetMCPGain(int32_t count, int32_t* gains, float* photoElectrons);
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

/* ==== EM gain ======================================================================
 * SetEMCCDGain(gain): 0 .. 2^(bits of the head's EM converter) - 1. Guard: 3:
 *   ST_NOT_INITIALIZED; 1: ST_ACQUIRING except on USB camera types 4, 6, 8
 *   and 10, which take a new gain while acquiring; 2: ST_HARDWARE_ERROR. The
 *   head's calibration, when it has one, turns the gain into the converter's
 *   code; the answer is the status of the code's write to the head.
 * SetEMClockCompensation(flag) [any]: a service switch, allowed only while
 *   key Debug of section "System" of detector.ini is not 0 (else ST_ERROR).
 *   Compensation off sends the head's voltage converter its two commands at
 *   once; on takes effect with the next EM gain.
 */
TARVO_API TarvoStatus TARVO_CALL SetEMCCDGain(int32_t gain);
TARVO_API TarvoStatus TARVO_CALL SetEMClockCompensation(int32_t compensate);

/* ==== Hardware pass-through ===================================================
 * Requests handed almost unchanged to the camera's controller, its driver or
 * its head; each answers the controller's status unless said otherwise.
 * OutAuxPort(port, state), InAuxPort(port, state out) [ready]: port 1 to 4;
 *   any state but 0 drives the port high.
 * Client events. The client makes the event and keeps it; the library keeps
 *   its own copy of the handle, so the client may close its one. A null handle
 *   stops the signalling. On Windows the handle is an event object's HANDLE,
 *   which the library sets. On Linux it is a file descriptor open for writing,
 *   normally an eventfd(2), passed as (void*)(intptr_t)fd (so descriptor 0
 *   can't be passed): the library adds 1 to it by writing the 8-byte value 1,
 *   and skips a descriptor that can't take the write at once. ST_ARG1_INVALID
 *   for a handle that names nothing the library can signal.
 * SetDriverEvent(event) [any]: signalled for each image once it can be read,
 *   for each notification of the PCI card's driver, and when the acquisition
 *   is aborted. ST_NOT_INITIALIZED for a camera never opened, and for any
 *   failure. Call it after Initialize; the next opening of the camera forgets
 *   it.
 * SetAcqStatusEvent(event) [any]: signalled when the PCI card reports a change
 *   of the camera event status, which GetCameraEventStatus(status) [any]
 *   reads; otherwise as SetDriverEvent.
 * SetUserEvent(event) [idle]: handed to the PCI card's driver.
 * SetPCIMode(mode, value) [idle]: mode 1 only. SetStorageMode(mode) [idle]: 0
 *   or 1.
 * SetNextAddress, SetNextAddress16, UnMapPhysicalAddress [opened].
 * SetDMAParameters(images, seconds) [opened]: images not below 0 (kept even
 *   when the seconds are refused), seconds not below 0.
 * GetImagesPerDMA(images) [any]: images per DMA transfer of the prepared
 *   acquisition. GetPhysicalDMAAddress(first, second),
 *   GetSlotBusDeviceFunction(slot, bus, device, function) [any]: the PCI
 *   card's (0xFFFF each when unknown).
 * I2CBurstWrite(device, count, data), I2CBurstRead(device, count, data),
 *   I2CReset, I2CWrite(device, register, value) [ready]: raw transfers on the
 *   head's bus. I2CRead(device, register, value out): as I2CWrite, and also
 *   while USB camera types 4 and 6 acquire.
 * DisableI2CWritingToVertClockVoltAmp(flag) [any]: a service switch, allowed
 *   only while key Debug of section "System" of detector.ini is not 0 (else
 *   ST_ERROR); ST_ARG1_INVALID when the switch is already so.
 * SetPixelMode [any]: ST_NOT_SUPPORTED.
 */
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
TARVO_API TarvoStatus TARVO_CALL DisableI2CWritingToVertClockVoltAmp(uint32_t disable);
TARVO_API TarvoStatus TARVO_CALL SetPixelMode(int32_t a, int32_t b);

/* ==== Files ==========================================================================
 * Every save function writes the last acquisition of the current camera, with
 * its settings. Each is [ready] and answers in this order: the guard;
 * ST_NOT_INITIALIZED when no acquisition was prepared with the current
 * settings; its own argument errors; the answer of GetAcquiredData when it
 * fails, and then nothing is written; ST_ARG1_INVALID when a file cannot be
 * opened or not written whole (a full disk). SaveAsTiff and SaveAsBmp first
 * end an acquisition that has finished, answering the error that ended it, if
 * any. The acquisition stays, so it can still be saved elsewhere.
 *
 * SaveAsCommentedSif(path, comment): the multi-channel image file, replacing
 *   a file at `path`. The file has five channel slots: a data acquisition
 *   (SetAcquisitionType 0) fills slot 1, a reference acquisition (2) slot 2, a
 *   background acquisition (1) slot 3; acquisition type 3 leaves all five
 *   empty, as readers of the format expect. The comment (null or empty: none)
 *   is kept, and the header of every later save of this camera, in any
 *   format, carries it until the next SaveAsCommentedSif.
 * SaveAsSif(path) [SaveAsCommentedSif]: with the comment of SetSifComment.
 * SetSifComment(comment) [any]: keeps a copy for SaveAsSif (null or empty:
 *   none); always ST_SUCCESS.
 *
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
 *
 * SaveAsTiff(path, palette, position, type): frame `position` (from 1) as a
 *   TIFF file of one page; type 0 8-bit grey, 1 16-bit grey, 2 8-bit palette
 *   colour with the colours of the palette file (one that cannot be opened:
 *   ST_ARG2_INVALID, after the acquisition was read). The page shows the
 *   first read-out area, its top row first: an image one sample per binned
 *   pixel, the other read modes one sample per detector column and row, a
 *   binned row repeated over the rows it covers. Values are scaled between
 *   the smallest and largest value of the frame in that area: grey samples 0
 *   to 255 or 65535, palette indices 28 to 227. A position outside the
 *   frames: ST_ARG3_INVALID; another type: ST_ARG4_INVALID; an area wider or
 *   higher than 65535 samples: ST_ERROR.
 *
 * SaveAsBmp(path, palette, lower, upper): the last acquisition as 8-bit
 *   palette bitmaps, one file per frame: `path` itself for one frame; with
 *   several, the frame number from 0 in three digits before the extension
 *   (run.bmp: run000.bmp, run001.bmp, ...). Each shows the first read-out
 *   area, its bottom row at the bottom. A value v below `lower` has colour 10
 *   of the palette, above `upper` colour 245, otherwise colour
 *   28 + (v - lower) x 200 / (upper - lower + 1), 28 to 227. `lower` and
 *   `upper` both 0 mean the smallest and largest value of frame 1. When a
 *   file cannot be written the files of earlier frames stay.
 * The palette file (`palette`, null for none): up to 256 colours, each three
 *   decimal numbers red, green and blue (0..255), separated by any white
 *   space. Colours the file does not give are grey (i, i, i), except that the
 *   one where its numbers end repeats the one before; a file that cannot be
 *   opened gives the grey ramp (SaveAsTiff refuses it, above).
 * SaveToClipBoard(palette): frame 1 of the last acquisition as such a bitmap,
 *   between its own smallest and largest value, on the clipboard; the bitmap
 *   goes through the file x.bmp in the root of drive C: (on Linux, in the
 *   temporary directory), which stays there. ST_ERROR when the clipboard
 *   cannot be opened (nothing is written) or does not take the bitmap; when
 *   the file cannot be written the clipboard keeps what it held.
 *
 * The head record. A head with the I2C sequencer carries its own description
 * (sensor, speeds, calibration, clock-pattern files) in an EEPROM; these move
 * it between the head and an INI file of the detector configuration's form.
 * Both are [any] with checks of their own: ST_NOT_INITIALIZED for a camera
 * never opened, ST_ACQUIRING while it acquires. Both apply the record to the
 * camera's settings, so the next preparation programs the head again.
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
TARVO_API TarvoStatus TARVO_CALL SaveAsCommentedSif(const char* path, const char* comment);
TARVO_API TarvoStatus TARVO_CALL SaveAsSif(const char* path);
TARVO_API TarvoStatus TARVO_CALL SetSifComment(const char* comment);
TARVO_API TarvoStatus TARVO_CALL SaveAsEDF(const char* path, int32_t mode);
TARVO_API TarvoStatus TARVO_CALL SaveAsTiff(const char* path, const char* palette, int32_t position,
                                            int32_t type);
TARVO_API TarvoStatus TARVO_CALL SaveAsBmp(const char* path, const char* palette, int32_t lower,
                                           int32_t upper);
TARVO_API TarvoStatus TARVO_CALL SaveToClipBoard(const char* palette);
TARVO_API TarvoStatus TARVO_CALL SaveEEPROMToFile(const char* path);
TARVO_API TarvoStatus TARVO_CALL LoadEEPROM(const char* path);

/* ==== Data filters and the merge of spectral orders ===========================
 * The data filter is one for the process, whatever camera is current;
 * Initialize puts it back to mode 0 with parameters 3, 2.25, 5, 1.5, 10, 200.
 * GetAcquiredData and GetAcquiredFloatData hand out the data through it;
 * GetAcquiredData16 too, where an accumulation is summed (mode 2); the other
 * getters give the data as acquired.
 * SetFilterMode(mode), GetFilterMode(mode) [idle]: 0 none, 1 spike filter
 *   (isolated narrow peaks inside each frame are bridged by a spline through
 *   their neighbours; each read-out area on its own rows), 2 accumulation
 *   filter (a pixel that differs from the same pixel of the frame before by
 *   more than its shot noise is replaced). Mode 2 takes the exposures of an
 *   accumulation (2 or more) one by one and hands out their sum as the
 *   accumulation, or corrects the frames of a series of single exposures
 *   against each other. PrepareAcquisition answers ST_FILTER_MODE_CONFLICT,
 *   and sets the mode to 0, for mode 1 in fast kinetics and for mode 2 in a
 *   single scan, fast kinetics, an accumulation of fewer than 2 or a series
 *   of accumulations.
 * SetFilterParameters [idle], in order: replacement width and spline knot
 *   distance (1..100 pixels), the largest ratio of a pixel to its local
 *   median (>= 0), half window of the peak-width test (1..100), the width
 *   below which a peak is a spike (>= 0), the baseline window (1..100), and
 *   the level above the baseline from which the peak width is measured
 *   (>= 0).
 * Merge(data, orders, size, output points, coefficients, method, hbin,
 *   output, start, step) [ready]: joins `orders` spectra of size / orders
 *   points each, laid one after the other in `data`, onto `outputPoints`
 *   evenly spaced axis values from order 0's first point to the last order's
 *   last point, adding the orders where they overlap. Point k of order o lies
 *   at c0 + c1 p + c2 p^2 + c3 p^3 with p = hbin k + 1 and the order's
 *   coefficients[4o .. 4o + 3], which must increase along the order. Method 0
 *   interpolates by a cubic spline (4 or more points per order), any other
 *   method by straight lines (2 or more). Writes the axis of output point 0
 *   to `start` and the spacing to `step`. Refuses: null data, fewer than 1
 *   order, too few points, fewer than 2 output points, null or (with splines)
 *   not increasing coefficients, and a binning below 1, by position
 *   (ST_ARG1_INVALID .. ST_ARG7_INVALID); null `output`, `start` or `step`
 *   (no number of their own) with ST_ERROR.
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

/* ==== 1-Wire chips ============================================================
 * 1-Wire memory and I/O chips behind an I2C-to-1-Wire bridge on the camera's
 * I2C bus. One network serves the process; these functions are [any] (they
 * check no camera state) and belong to one calling thread. A device is named by its index in
 * the order the search found it (0 .. OWGetNbDevices() - 1). Chips of three
 * families are served: 0x2D (1 Kbit EEPROM, four page registers), 0x1D
 * (4 Kbit RAM) and 0x1C (4 Kbit EEPROM, sixteen page registers, two PIO
 * lines). Unless said otherwise a device function answers, in this order:
 * ST_OW_NOT_INITIALIZED before a successful OWInit or after the camera it was
 * bound to was shut down; ST_OW_BAD_INDEX for an index beyond the devices
 * found; ST_OW_NOT_SUPPORTED for a device of another family or an operation
 * its chip does not offer; ST_ARGn_INVALID for a null pointer that would be
 * used; the status of a failed bridge transfer (ST_I2C_NO_ACK also when the
 * bridge stays busy) as it is.
 *
 * OWInit: binds the network to the current camera, which must be opened
 *   (else ST_NOT_INITIALIZED), and to the bridge at I2C address 1..127 (else
 *   ST_ARG1_INVALID); resets and configures the bridge and searches the bus.
 *   ST_OW_INIT_FAILED when no device answers the search. A failed OWInit
 *   leaves the network with no devices, not initialised.
 * OWGetNbDevices: the number of devices found is the answer itself, or
 *   ST_OW_NOT_INITIALIZED.
 * OWGetDeviceID: the device's 8-byte ROM code, family code first.
 * OWReadMem, OWWriteMem: `length` bytes from or to the device's memory at
 *   `address`. A write beyond the data memory answers ST_OW_ADDRESS_ERROR;
 *   one that does not verify after retries ST_OW_WRITE_FAILED; a copy that
 *   the chip refuses ST_OW_ADDRESS_ERROR. A read is not bounded: the caller's
 *   buffer holds `length` bytes.
 * OWSetMemPageRegister, OWLockMemPageRegister: a page register (page 0..3 or
 *   0..15, else ST_OW_NOT_SUPPORTED), and the chip's lock byte; the second
 *   and third arguments of OWLockMemPageRegister are not used.
 * OWSetPIO: drives the PIO lines with `value`, then waits `delayMs`.
 *   OWReadPIO: the PIO lines' state. OWPulsePIO, OWResetPIOActivityLatch:
 *   ST_OW_WRITE_FAILED when the chip refuses. OWReadPIORegister,
 *   OWWritePIORegister: PIO register 0..5 (else ST_OW_NOT_SUPPORTED); a write
 *   that does not read back answers ST_OW_WRITE_FAILED.
 * OWSetTransmissionMode: 0 standard speed, 1 overdrive, for every device;
 *   ST_OW_WRITE_FAILED for any other mode.
 */
TARVO_API TarvoStatus TARVO_CALL OWInit(int32_t bridgeAddress);
TARVO_API TarvoStatus TARVO_CALL OWGetNbDevices(void);
TARVO_API TarvoStatus TARVO_CALL OWGetDeviceID(int32_t index, uint8_t* romCode);
TARVO_API TarvoStatus TARVO_CALL OWWriteMem(int32_t index, uint16_t address, uint32_t length,
                                            const uint8_t* data);
TARVO_API TarvoStatus TARVO_CALL OWReadMem(int32_t index, uint16_t address, uint32_t length,
                                           uint8_t* data);
TARVO_API TarvoStatus TARVO_CALL OWLockMemPageRegister(int32_t index, int32_t unused1,
                                                       int32_t unused2);
TARVO_API TarvoStatus TARVO_CALL OWPulsePIO(int32_t index, uint8_t value);
TARVO_API TarvoStatus TARVO_CALL OWReadPIORegister(int32_t index, uint16_t reg, uint8_t* value);
TARVO_API TarvoStatus TARVO_CALL OWReadPIO(int32_t index, uint8_t* value);
TARVO_API TarvoStatus TARVO_CALL OWResetPIOActivityLatch(int32_t index);
TARVO_API TarvoStatus TARVO_CALL OWSetMemPageRegister(int32_t index, uint16_t page, uint8_t value);
TARVO_API TarvoStatus TARVO_CALL OWSetPIO(int32_t index, uint8_t value, uint32_t delayMs);
TARVO_API TarvoStatus TARVO_CALL OWWritePIORegister(int32_t index, uint16_t reg, uint8_t value);
TARVO_API TarvoStatus TARVO_CALL OWSetTransmissionMode(uint16_t mode);

#ifdef __cplusplus
}
#endif

#endif /* TARVO_H */
