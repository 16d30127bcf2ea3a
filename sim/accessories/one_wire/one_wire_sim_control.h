/* Control of the simulated 1-Wire accessories, for tests and tools.
 *
 * A bridge from I2C to 1-Wire sits on a card's I2C bus with chips on its
 * 1-Wire bus; the library reaches it through the card's I2C host commands.
 * Chips are named by their position in the list they were attached with
 * (from 0). The functions other than the attach act on the card's first
 * bridge. Every function may be called from any thread; each answers 0 for a
 * card without a bridge (or a chip that is not there) and 1 on success,
 * unless said otherwise.
 */
#ifndef TARVO_ONE_WIRE_SIM_CONTROL_H
#define TARVO_ONE_WIRE_SIM_CONTROL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What a corrupted scratchpad read-back gets wrong; the bits may be combined. */
enum TarvoSimOneWireReadBack {
  TARVO_SIM_OW_ADDRESS = 1, /* the target address */
  TARVO_SIM_OW_DATA = 2,    /* the first data byte */
  TARVO_SIM_OW_STATUS = 4   /* the end/status byte */
};

/* Adds a bridge at I2C address `address` (1..127) to card `card`, with
 * `count` chips on its bus: chip i has the family code families[i] and the
 * ROM code families[i] | serials[i] << 8 (least significant byte first on the
 * wire). Families 0x2D, 0x1D and 0x1C have their memory functions, any other
 * answers the ROM commands only. Answers 0, adding nothing, for no such card,
 * a bad address or a negative count. */
int tarvo_sim_one_wire_attach(int card, int address, const uint8_t* families,
                              const uint64_t* serials, int count);

/* After every 1-Wire command the bridge reports itself busy for `polls` reads
 * of its status; a negative count keeps it busy from now on. */
int tarvo_sim_one_wire_set_busy(int card, int polls);

/* The chip's next `times` scratchpad read-backs come back with the parts of
 * `parts` (TarvoSimOneWireReadBack bits) changed. */
int tarvo_sim_one_wire_corrupt_read_back(int card, int chip, int times, int parts);

/* The chip's memory as stored (registers included), without the bus: `count`
 * bytes from `address`. Answers 0 for a range beyond the memory. */
int tarvo_sim_one_wire_peek(int card, int chip, int address, uint8_t* bytes, int count);
int tarvo_sim_one_wire_poke(int card, int chip, int address, const uint8_t* bytes, int count);

/* The speed at which the chip took its last function command: 0 standard,
 * 1 overdrive, -1 none yet or no such chip. */
int tarvo_sim_one_wire_last_speed(int card, int chip);

#ifdef __cplusplus
}
#endif

#endif
