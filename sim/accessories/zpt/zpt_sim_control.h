/* Control of the simulated camera-bus spectrograph, for tests and tools.
 *
 * The spectrograph sits on a card's I2C bus: its EEPROM banks at 0x68, 0x69,
 * 0x6B and 0x6C (bank selection at 0x6F), its expander ports at the address
 * that the EEPROM's first byte names (16 by default) and, for the second
 * generation, the stepper controller at 0x10 and 0x11. Its drives are
 * 1 (aperture) and 2 (wavelength); each has a wide index hole from -3100 up to
 * -100 and a narrow one every 2000 positions (from 2000k - 40 up to 2000k), so
 * a homing ends at position 0. The wavelength drive's limit switches sit at
 * -20000 and 400000.
 *
 * Every function may be called from any thread; each answers 0 for a card
 * without a spectrograph (or a bad argument) and 1 on success.
 */
#ifndef TARVO_ZPT_SIM_CONTROL_H
#define TARVO_ZPT_SIM_CONTROL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The EEPROM image: banks 0x68, 0x69, 0x6B and 0x6C of 256 bytes, in order. */
#define TARVO_SIM_ZPT_EEPROM_BYTES 1024

/* Attaches a spectrograph to card `card`, replacing one that was there. A
 * `version` above 3.0 makes it the stepper generation. `eeprom` is the image
 * (TARVO_SIM_ZPT_EEPROM_BYTES) or null for a usable default record that names
 * `version`. The drives start at position 50000, grating 1 in place. */
int tarvo_sim_zpt_attach(int card, double version, const uint8_t* eeprom);

/* Where drive 1 or 2 stands, and moving it there by hand. */
int tarvo_sim_zpt_position(int card, int drive, int32_t* position);
int tarvo_sim_zpt_set_position(int card, int drive, int32_t position);

/* The grating (1..4) in the light path. */
int tarvo_sim_zpt_grating(int card, int32_t* grating);
int tarvo_sim_zpt_set_grating(int card, int32_t grating);

/* A copy of the EEPROM image (TARVO_SIM_ZPT_EEPROM_BYTES). */
int tarvo_sim_zpt_eeprom(int card, uint8_t* image);
/* How many bank selections (writes to 0x6F) arrived. */
int tarvo_sim_zpt_bank_selections(int card, int32_t* count);

/* Faults: sensor 1 or 2 of a drive stuck at `level` (0 or 1; -1 frees it); the
 * wavelength drive's limit switch held active (1 upper, 2 lower, 0 none); an
 * I2C address that is no longer acknowledged (on != 0); every motor busy. */
int tarvo_sim_zpt_stick_sensor(int card, int drive, int sensor, int level);
int tarvo_sim_zpt_hold_limit(int card, int limit);
int tarvo_sim_zpt_ignore_address(int card, int address, int on);
int tarvo_sim_zpt_hold_busy(int card, int on);
/* The motors refuse to start: a step pulse or a stepper start is not acknowledged. */
int tarvo_sim_zpt_jam_motors(int card, int on);

#ifdef __cplusplus
}
#endif

#endif
