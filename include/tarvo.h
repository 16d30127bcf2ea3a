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

#ifdef __cplusplus
}
#endif

#endif /* TARVO_H */
