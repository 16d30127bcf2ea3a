/* Control of the simulated GPIB bus, for tests and tools.
 *
 * libGPIB-32.so is the stand-in for the GPIB bus library (which the library's
 * platform layer loads by the name "GPIB-32.DLL") with board 0 and the delay
 * generators listening on it. Besides the bus calls SendIFC, EnableRemote, Send
 * and Receive and the status words ibsta, iberr and ibcntl it exports the
 * functions below. A test links the `tarvo_sim_gpib` target, which is the same
 * loaded module that the library opens.
 *
 * Until tarvo_sim_gpib_attach is first called, one generator of type 0 listens
 * at address 12 of board 0 when the environment variable TARVO_SIM_PROFILES
 * names the profile "pci-gated"; otherwise the bus is empty. Every function may
 * be called from any thread.
 */
#ifndef TARVO_SIM_GPIB_CONTROL_H
#define TARVO_SIM_GPIB_CONTROL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The generator models: 0 takes "dt" commands (times in seconds), 1 the gate
 * start and end in whole ns ("C" and "D" lines), 2 SCPI-style ":pulse1:" texts. */
enum TarvoSimGpibModel {
  TARVO_SIM_GPIB_DT = 0,
  TARVO_SIM_GPIB_START_END = 1,
  TARVO_SIM_GPIB_SCPI = 2
};

/* Takes every generator off the bus and forgets what was received. */
void tarvo_sim_gpib_clear(void);

/* Puts a generator of `model` at `address` (1..30) of board 0, replacing one
 * there; its gate starts at delay 0 and width 0. Answers 1, or 0 for a bad
 * address or model. */
int tarvo_sim_gpib_attach(int address, int model);

/* The number of texts sent to listening generators, and text `index` (from 0)
 * with its address; `text` receives at most size - 1 characters and a zero.
 * Answers the text's full length, or -1 for an index out of range. */
int tarvo_sim_gpib_text_count(void);
int tarvo_sim_gpib_text(int index, int* address, char* text, int size);

/* The gate the generator at `address` holds now, in picoseconds. Answers 0
 * when no generator is there. */
int tarvo_sim_gpib_gate(int address, int64_t* delay_ps, int64_t* width_ps);

/* Every delay the generator at `address` has been set to, in order (a delay
 * that is sent again unchanged is not repeated): the count, and entry `index`.
 * Answers -1 (count) or 0 (entry) when there is none. */
int tarvo_sim_gpib_delay_count(int address);
int tarvo_sim_gpib_delay(int address, int index, int64_t* delay_ps);

/* The number of bus calls made so far (of any of the four). */
int tarvo_sim_gpib_call_count(void);

#ifdef __cplusplus
}
#endif

#endif
