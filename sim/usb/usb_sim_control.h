/* Control of the simulated USB cameras, for tests and tools.
 *
 * libmobrig.so is the stand-in for the USB library together with the FX2 cameras
 * on the bus. Besides the library's 22 entry points it exports the functions
 * below, which attach simulated cameras, inject faults and report what the
 * cameras received. A test either links the `tarvo_sim_usb` target or opens
 * "libmobrig.so" by name; both give the same loaded library as the one the
 * camera library opens.
 *
 * Cameras are numbered from 0 in the order they are attached: camera n is USB
 * device index n. Every function may be called from any thread. Functions that
 * take a camera answer 0 for a camera that is not attached and 1 on success,
 * unless said otherwise.
 *
 * What the library's entry points answer: 20002 on success; 20013 for a handle
 * that is not open, or whose camera was detached or is unplugged; 20049 for a
 * request that the camera refuses (it stalls it), a bulk transfer that fails,
 * times out or is aborted, a download beyond internal RAM. A vendor request's
 * setup block is the 10-byte form {direction (1 = in), 2, 0, -, request, -,
 * value low, value high, index low, index high}; only vendor requests to the
 * device are served.
 *
 * A camera arrives with its CPU held and without firmware: it answers no vendor
 * request. It runs the firmware once the RAM holds, when the CPU is released,
 * the firmware file its profile's configuration directory ships ("usbcam.hex",
 * "galeth.hex"); part of the latter lies in external RAM, which only code the
 * host downloaded first and released (taken for a RAM loader: the simulator runs
 * no 8051 code) writes, for request 0xA3 with the RAM address as value.
 *
 * What a camera's firmware answers, once it runs:
 *   0xB0 out  I2C write to device `index`: the register `value`, then the data
 *   0xB0 in   I2C read of device `index` from register `value`
 *   0xB1 out  I2C burst write of the data as they stand (the first byte is the
 *             register; after register 0x1B of device 0x70 the head's download)
 *   0xB1 in   I2C burst read from the device's address pointer
 *   0xB2      the same as 0xB0 out and 0xB1 in, for the head record EEPROM 0x51
 *   0xB8 in   4 bytes: bit 1 of byte 0 set when the last I2C write to the head's
 *             bus was acknowledged (writes to the switch 0x11 below do not count)
 *   0xBA out  the image's byte count: value x 512 + index (index below 512)
 *   0xC1/C2   head function on / off: the head record EEPROM takes writes while on
 *   0xB4      the head reset step: the camera stops taking images and empties its
 *             image memory, as 0xC4 and a new 0xBA also do
 *   0xB7 in   the firmware version {2, 5, 7, 0}; 0xBB in: 0; 0xC3 out: accepted
 *   0xC0, 0xB2 to device 0, 0xB3, 0xB9, 0xBD: the FPGA's configuration memory of
 *             1 MiB (configuration_memory.h): erase, start programming (the data
 *             follow in bulk-outs), boot, configuration pin (1 = configured), and
 *             read-back of the 512 bytes at page `index` x 256 by the next bulk-in
 * An I2C read that the device does not acknowledge stalls. Device 0x11 is the
 * camera board's switch in front of the head's bus: it acknowledges every write
 * and reads back the last byte written.
 * The camera takes images from the head once it has a byte count and the host has
 * then written bit 0 of register 0x1A of device 0x70 (the start line; a head reset
 * step in between leaves the byte count armed), until the head reset step, 0xC4
 * or a new byte count: every byte-count's worth of pixels the head's program
 * converts is an image, also after the program restarts (later start-line writes,
 * the keep-alive). The camera's memory holds 4 images; while it is full the head's
 * sequencer is held. A bulk-in of 1 byte is the image-ready poll (1 = an image is ready); any other
 * bulk-in reads the oldest image's transfer: the image's bytes, big-endian 16-bit
 * pixels saturating at 65535, zero-filled to a multiple of 1024 bytes. Asking for
 * more than remains of it answers 20049 after copying what remains.
 */
#ifndef TARVO_SIM_USB_CONTROL_H
#define TARVO_SIM_USB_CONTROL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Cameras ------------------------------------------------------------------ */

/* Replaces the attached cameras by one per profile of the comma list (as
 * "usb-spectro,usb-em"); an empty list detaches every camera. Handles open on
 * replaced cameras fail from then on. Answers 0, and changes nothing, when a name
 * is not a USB profile. Until this is first called, the list is the usb-* names
 * of the environment variable TARVO_SIM_PROFILES, in their order (the PCI
 * module takes the others). */
int tarvo_sim_usb_attach(const char* profiles);

int tarvo_sim_usb_camera_count(void);

enum TarvoSimUsbEepromContents {
  TARVO_SIM_USB_EEPROM_RECORD = 0, /* the profile's head record */
  TARVO_SIM_USB_EEPROM_ERASED = 1, /* every byte 0xFF */
  TARVO_SIM_USB_EEPROM_GARBAGE = 2 /* bytes that hold no record */
};

/* Puts a new head on the camera: its EEPROM holds `contents`, a record written in
 * layout version `record_version` (the EPROMVersion field). Everything the old head
 * was sent is gone. A camera is attached with a record of version 12. */
int tarvo_sim_usb_set_head(int camera, int contents, int record_version);

/* ---- Faults ------------------------------------------------------------------- */

enum TarvoSimUsbFault {
  /* Every call on the camera fails (it is still counted, but does not open) and it
   * stops taking images; switched off, the camera is back as it was. */
  TARVO_SIM_USB_FAULT_UNPLUGGED = 1,
  /* No device on the head's bus acknowledges. */
  TARVO_SIM_USB_FAULT_NO_ACK = 2,
  /* The camera is on a full-speed port: packets of 64 bytes. */
  TARVO_SIM_USB_FAULT_FULL_SPEED = 3
};

int tarvo_sim_usb_set_fault(int camera, int fault, int on);

/* Image transfer `nth` from now (1 = the next) fails, and its image is lost;
 * 0 cancels. */
int tarvo_sim_usb_fail_image_transfer(int camera, uint32_t nth);

/* The camera stops making images once it has made `images` since the last byte
 * count (0xBA), as a camera that hangs: it goes on answering, but the poll finds no
 * image. Raising the number lets it go on; 0 lifts the hold. */
int tarvo_sim_usb_hold_images(int camera, uint32_t images);

/* ---- Failing calls ------------------------------------------------------------ */

/* Every call of an entry point on a camera is counted by its kind: the entry
 * point, and for a vendor request also its request code (bits 8 to 15) and its
 * direction (bit 16 set for in). A call that is to fail answers 20049 (a
 * _mobRigGetMaxPacketSize: 0) without reaching the camera. Closing a handle
 * never fails. */
enum TarvoSimUsbCall {
  TARVO_SIM_USB_CALL_OPEN = 1,
  TARVO_SIM_USB_CALL_PRODUCT_ID = 2,
  TARVO_SIM_USB_CALL_PIPE_INFO = 3,
  TARVO_SIM_USB_CALL_MAX_PACKET = 4,
  TARVO_SIM_USB_CALL_VENDOR = 5,
  TARVO_SIM_USB_CALL_DOWNLOAD = 6,
  TARVO_SIM_USB_CALL_RESET_CPU = 7,
  TARVO_SIM_USB_CALL_BULK_IN = 8,
  TARVO_SIM_USB_CALL_BULK_OUT = 9,
  TARVO_SIM_USB_CALL_ABORT = 10,
  TARVO_SIM_USB_CALL_RESET_PORT = 11,
  TARVO_SIM_USB_CALL_REFRESH = 12
};

/* Call `nth` from now (1 = the next) of `kind` fails: only that call when `only`
 * is not 0, else every call from it on. `nth` 0 ends both kinds of failure. */
int tarvo_sim_usb_fail_call(int camera, uint32_t kind, uint32_t nth, int only);

/* How often a call of `kind` reached the camera since it was attached. */
uint32_t tarvo_sim_usb_calls(int camera, uint32_t kind);

/* The distinct kinds called since the camera was attached: answers their number
 * and copies at most `capacity` of them, ascending, to `kinds` (null when
 * `capacity` is 0). */
uint32_t tarvo_sim_usb_call_kinds(int camera, uint32_t* kinds, uint32_t capacity);

/* ---- The world ---------------------------------------------------------------- */

/* Every wait of the cameras' heads lasts `scale` times its real length (1 real
 * time, 0 no waiting); first TARVO_SIM_TIME_SCALE, else 1. Answers 0, changing
 * nothing, for a negative or infinite scale or NaN. */
int tarvo_sim_usb_set_time_scale(double scale);

/* The camera's scene from now on: TARVO_SIM_SCENE_LINES (0) or TARVO_SIM_SCENE_RAMP
 * (1) of sim_control.h. A camera is attached looking at the ramp when the
 * environment variable TARVO_SIM_SCENE is "ramp", else at the lines. */
int tarvo_sim_usb_set_scene(int camera, int scene);

/* The external trigger; lost unless the head's program waits for it. */
int tarvo_sim_usb_trigger(int camera);

/* What _mobRigGetDriverVersion answers from now on (major << 24 | minor << 16 |
 * build); 1.7 build 1400 until set. */
void tarvo_sim_usb_set_driver_version(uint32_t version);

/* ---- Queries ------------------------------------------------------------------ */

typedef struct TarvoSimUsbCameraState {
  int32_t product_id;       /* as the camera is enumerated now */
  int32_t cpu_held;         /* the FX2's CPU is held in reset */
  int32_t firmware_running; /* the profile's firmware runs */
  int32_t loader_running;   /* other downloaded code runs: it serves only 0xA3 */
  uint32_t cpu_releases;
  uint32_t firmware_starts; /* releases that started the firmware */
  uint32_t downloads;       /* into internal RAM */
  uint32_t handles_open;
  uint32_t image_bytes;    /* the last byte count (0xBA) */
  int32_t taking_images;   /* started, and not stopped since */
  uint32_t images_made;    /* complete images since the camera was attached */
  uint32_t images_sent;    /* whole image transfers */
  uint32_t images_dropped; /* lost to a failed transfer, or emptied out of the memory */
  uint32_t images_waiting; /* complete, in the image memory */
  uint32_t head_resets;    /* head reset steps (0xB4) */
  uint32_t aborts;         /* _mobRigUSBDeviceAbort calls */
  uint32_t eeprom_bytes;   /* of the head record EEPROM */
} TarvoSimUsbCameraState;

int tarvo_sim_usb_camera_state(int camera, TarvoSimUsbCameraState* state);

/* Register `reg` of the head logic (I2C device 0x70) as last written. */
int tarvo_sim_usb_head_register(int camera, uint8_t reg, uint8_t* value);

/* Copies at most `capacity` bytes of the head record EEPROM; answers its size
 * (0 for no such camera). */
uint32_t tarvo_sim_usb_head_eeprom(int camera, uint8_t* bytes, uint32_t capacity);

/* ---- The intensified head (usb-gated) ----------------------------------------- */

/* The head of usb-gated carries an image intensifier. Its gate generator (I2C
 * device 0x2B) keeps registers 0 to 7 as written: 0 the gain, 1 the head switch,
 * 2 to 7 the gate mode. Its status device (0x48) answers registers 0x40 to 0x43
 * with its readings: 150, 103, 103 and 200 unless set.
 *
 * The head logic (0x70) holds the delay generator that times the gate. Register 1
 * takes a code, registers 2 to 6 a 40-bit value (least significant byte first),
 * and a write of register 7 latches it: code 0x12 loads t0, 0x10 the gate delay,
 * 0x11 the gate end (each in steps of 25 ps after the trigger); 0x04 starts the
 * generator with the values loaded; 0x03 chooses the internal trigger, 0x02 the
 * external one. Registers 8 and 11 take the integrate-on-chip pulse count less
 * one (low, high), 10 and 9 its period in 4 us steps (low, high).
 *
 * The light: one pulse of pulse_length_ps, pulse_start_ps after each trigger, is
 * all the head sees. The gate passes the part of it that falls between the gate
 * delay and the gate end last started, whatever the gate mode, amplified by
 * 1 + gain / 25; the scene gives what the whole pulse leaves on each pixel at
 * gain 0. Before the generator's first start every pixel stays dark. */

typedef struct TarvoSimUsbGateState {
  uint8_t gate_registers[8];  /* of the gate generator, as last written */
  uint8_t status_readings[4]; /* what registers 0x40 to 0x43 of 0x48 answer */
  uint64_t t0;                /* in force since the last start, steps of 25 ps */
  uint64_t delay;
  uint64_t end;
  uint32_t starts;              /* latches of code 0x04 */
  int32_t trigger;              /* the last trigger code latched (3 or 2), 0 before */
  uint32_t ioc_pulse_register;  /* registers 11 and 8 */
  uint32_t ioc_period_register; /* registers 9 and 10 */
  uint64_t latches;             /* writes of register 7 that latched a code */
  uint32_t exposures;           /* exposures with their gate recorded */
  uint64_t pulse_start_ps;
  uint64_t pulse_length_ps;
} TarvoSimUsbGateState;

/* Answers 0 for a camera without intensifier too. */
int tarvo_sim_usb_gate_state(int camera, TarvoSimUsbGateState* state);

/* Latch `index` (from 0, the first 65536 since the head was made): the code, and
 * the value loaded for codes 0x12, 0x10 and 0x11 (0 for the others). */
typedef struct TarvoSimUsbDdgLatch {
  uint32_t code;
  uint64_t value;
} TarvoSimUsbDdgLatch;
int tarvo_sim_usb_ddg_latch(int camera, uint32_t index, TarvoSimUsbDdgLatch* latch);

/* The gate in force while exposure k of an acquisition collected its light, for
 * the exposures since the head was made (the first 65536), in order. */
typedef struct TarvoSimUsbExposureGate {
  uint32_t k;
  uint32_t gain;
  uint64_t delay; /* steps of 25 ps after the trigger */
  uint64_t end;
} TarvoSimUsbExposureGate;
int tarvo_sim_usb_exposure_gate(int camera, uint32_t index, TarvoSimUsbExposureGate* gate);

/* What register `reg` (0x40 to 0x43) of the status device answers from now on. */
int tarvo_sim_usb_set_intensifier_status(int camera, uint8_t reg, uint8_t value);

/* ---- Traffic record ----------------------------------------------------------- */

enum TarvoSimUsbTransferKind {
  TARVO_SIM_USB_VENDOR = 0,    /* setup: the block as received */
  TARVO_SIM_USB_DOWNLOAD = 1,  /* address: the RAM address */
  TARVO_SIM_USB_CPU_RESET = 2, /* address: 1 hold, 0 release */
  TARVO_SIM_USB_BULK_IN = 3,
  TARVO_SIM_USB_BULK_OUT = 4
};

typedef struct TarvoSimUsbTransfer {
  uint32_t kind;
  uint8_t setup[10];
  uint32_t address;
  uint32_t length;     /* asked for */
  int32_t status;      /* what the entry point answered */
  uint32_t data_bytes; /* of the data that went either way, the first 64 are kept */
  uint8_t data[64];
} TarvoSimUsbTransfer;

/* The camera records its transfers from its attachment or the last forget, the
 * first 65536 of them; the count goes on. */
uint32_t tarvo_sim_usb_transfer_count(int camera);
int tarvo_sim_usb_transfer(int camera, uint32_t index, TarvoSimUsbTransfer* transfer);
int tarvo_sim_usb_forget_transfers(int camera);

/* ---- Configuration directory -------------------------------------------------- */

/* tarvo_sim_write_config of sim_control.h writes the usb-* profiles' directories
 * too: detector.ini, the firmware file and the head's pattern files. */

#ifdef __cplusplus
}
#endif

#endif
