/* Control of a simulated Quillbay spectrograph on a simulated PCI card's I2C bus.
 *
 * Ready: attaching with a given or a factory EEPROM image, the EEPROM (eight
 * banks at 0x68 to 0x6F with the write protection of bank 7), the motor
 * controller (0x10) with its five axes, the status device (0x11), the read-backs
 * and the faults below. Export pattern tarvo_sim_*; link `tarvo_sim`.
 *
 * The spectrograph, as simulated:
 * - EEPROM: one-register reads and writes. A write is acknowledged but not
 *   stored until register 0xFF of bank 7 has been written 0x02 and then 0x06
 *   (any other value there protects the banks again). Erased registers hold 0xFF.
 * - Motor controller: the command sequence of a move (first command of the
 *   group, direction, step mode, move type, 24-bit parameters, start) as the
 *   controller takes it; a start while the group is busy, or without a first
 *   command and a move type since the last start, is not acknowledged, nor is
 *   an unknown command. A double-step move runs twice its count. Stop (0x10)
 *   stops every axis where it stands. 0x40 / 0x41 open and close the shutter.
 * - Motion: a started move runs while the status device is read: each read
 *   moves every running axis on by up to 1000 steps, and never past a point
 *   where one of the axis's sensor readings changes, so a read sees each
 *   change with the motor standing where it happened. A move keeps its busy
 *   bit for at least two reads. Reads answer by the register given.
 * - Axes (steps, counted from the home each homing should find, which is 0):
 *   0 wavelength drive, turning, 480000 steps a turn: index hole 1 reads as
 *     sensor bit 0 clear from -4000 to -1001 (every turn), index hole 2 as bit 1
 *     set for the 50 steps before every multiple of 2000. No end stops.
 *   1 input slit, 4 output slit: home sensor (bit 0) set from 0 upwards; end
 *     stops at -500 and 5000.
 *   2 filter wheel, 4800 steps a turn: filter i (1 to 6) at 800 (i - 1); within
 *     160 steps of it register 0x40 reads its code 8, 10, 2, 6, 4, 12; 0 between.
 *   3 flipper mirror: end stops at 0 and 80; from 40 up the port is true
 *     (register 0x60 bit 0 clear).
 * - Presence: bit 2 of 0x01, bit 1 of 0x81, 0xA1 and 0x60, bit 0 of 0x40 set
 *   for an absent axis; accessory ports: register 0x20 + output bits reads bit 2
 *   as port 3's input and bit 3 set when no accessory is present.
 *
 * Every function answers 0 for a card that is not attached or has no Quillbay
 * (for attach: a card that is not attached), else 1, unless said otherwise.
 */
#ifndef TARVO_QUILLBAY_SIM_CONTROL_H
#define TARVO_QUILLBAY_SIM_CONTROL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TARVO_SIM_QUILLBAY_EEPROM_BYTES 2048u /* bank n at 256 n */

/* Attaches a Quillbay to card `card`'s accessory bus (replacing one already
 * there) with the EEPROM image `bytes` (`size` bytes from bank 0 register 0 on;
 * the rest erased). Every motor stands at 0, the shutter is closed. */
int tarvo_sim_quillbay_attach(int card, const uint8_t* bytes, uint32_t size);

/* The same with the factory image of format version "major.minor": items of
 * later formats are left erased. It names the spectrograph ("Tarvo ...", serial
 * "QJ0001"), has communication address 16, the default speeds, homing values
 * and filter codes above, polynomial P3 = 1/2000 (the sine of the grating angle
 * is wavelength x lines / 1200 / 2000), turret 1 with gratings of 1200, 600
 * and 300 lines/mm starting at 1, 160000 and 320000 (blaze "500", "1000",
 * "MIRR"), detector offset 192, and every stored position 0. */
int tarvo_sim_quillbay_attach_factory(int card, int major, int minor);

int tarvo_sim_quillbay_detach(int card);

/* Copies up to `capacity` bytes of the EEPROM image; answers the number copied
 * (0 without a Quillbay). */
uint32_t tarvo_sim_quillbay_eeprom(int card, uint8_t* bytes, uint32_t capacity);

typedef struct TarvoSimQuillbayState {
  int32_t position[5];       /* steps, where each axis stands */
  uint32_t running;          /* bit per axis: a move is under way */
  uint32_t moves_started[5]; /* starts taken per axis */
  int32_t shutter_open;      /* 1 open, 0 closed */
  uint32_t port_outputs;     /* bits of the last register 0x20 + bits selected */
  uint32_t homing_mode;      /* last homing mode selected (1 to 4), 0 none */
  uint32_t eeprom_writes;    /* EEPROM registers stored */
  uint32_t write_enabled;    /* 1 while the EEPROM takes writes */
} TarvoSimQuillbayState;

int tarvo_sim_quillbay_state(int card, TarvoSimQuillbayState* state);

/* Puts axis 0 to 4 at `steps` (stopping any move), as if it had been turned by
 * hand: the library's stored position no longer tells where it stands. */
int tarvo_sim_quillbay_set_position(int card, int axis, int32_t steps);

/* Lets every running move run to its end. */
int tarvo_sim_quillbay_settle(int card);

/* The (register, value) pairs written to the motor controller since the last
 * clear, two bytes each; answers the number of pairs (all of them, even beyond
 * `capacity` pairs). */
uint32_t tarvo_sim_quillbay_controller_log(int card, uint8_t* pairs, uint32_t capacity);
int tarvo_sim_quillbay_clear_log(int card);

/* ---- Faults and conditions (on = 1 sets, 0 clears) ------------------------- */

/* The sensor readings of axis 0 to 4 stay as they are now, wherever it moves. */
int tarvo_sim_quillbay_stick_sensor(int card, int axis, int on);
/* Writes to EEPROM bank `bank` register `reg` are acknowledged but store the
 * value with its lowest bit inverted, so they do not verify. */
int tarvo_sim_quillbay_spoil_eeprom_byte(int card, int bank, uint8_t reg, int on);
/* The device at I2C address `address` (0x10, 0x11 or an EEPROM bank) does not
 * acknowledge any transfer. */
int tarvo_sim_quillbay_silence(int card, uint8_t address, int on);
/* Axis 0 to 4, or 5 (an accessory on the ports), present or absent. */
int tarvo_sim_quillbay_set_present(int card, int device, int present);
/* The level of accessory port 3's input. */
int tarvo_sim_quillbay_set_port_input(int card, int level);

#ifdef __cplusplus
}
#endif

#endif
