/* Control of the simulated hardware, for tests and tools.
 *
 * libqeltr.so is the stand-in for the PCI card's kernel driver together with the
 * cards behind it (see src/platform/driver_module.h for the driver's side). Besides
 * the driver's entry points it exports the functions below, which attach simulated
 * cards, set their options, inject faults and report what the cards received.
 * A test either links the `tarvo_sim` target or opens "libqeltr.so" by name; both
 * give the same loaded module as the one the library's platform layer opens.
 *
 * Cards are numbered from 0: card n is the driver device "\\.\QELTR<n+1>". Every
 * function may be called from any thread; each call is atomic with respect to the
 * driver's entry points. Functions that take a card answer 0 for a card that is not
 * attached and 1 on success, unless said otherwise.
 */
#ifndef TARVO_SIM_CONTROL_H
#define TARVO_SIM_CONTROL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Cards -------------------------------------------------------------------- */

/* Replaces the attached cards by one card per profile of the comma list (as
 * "pci-classic,pci-classic"); an empty list detaches every card. Handles that are
 * open on replaced cards fail from then on. Answers 0, and changes nothing, when a
 * name is not a PCI profile. Until this is first called, the list is read from the
 * environment variable TARVO_SIM_PROFILES (no variable: no card). */
int tarvo_sim_attach(const char* profiles);

/* The number of attached cards. */
int tarvo_sim_card_count(void);

/* Powers every attached card off and on: options, faults, loaded programs, stored
 * values and records go back to those of a newly attached card of its profile.
 * The driver stays: handles open on the cards go on working. */
void tarvo_sim_reset(void);

/* ---- Options (read them, change fields, write them back before opening) -------- */

typedef struct TarvoSimCardOptions {
  /* 0: the card needs the controller program and FPGA image from the host.
   * 1: the card runs a program of its own and has the doorbell register. */
  uint32_t card_type;
  /* Reply words 1 and 2 of the hardware-version command (four 16-bit numbers,
   * the first of each pair in the high half). */
  uint32_t hardware_version[2];
  /* The driver-version reply: low 16 bits version, high 16 bits build. */
  uint32_t driver_version;
  /* The DMA memory in bytes: the registry value "DMASizeBYTES" (of card 0) and the
   * largest DMA buffer the driver maps for this card. */
  uint32_t dma_size_bytes;
  /* Card type 1: the firmware-version reply of the card's own program
   * (EPROM version in the high half, program version in the low half). */
  uint32_t builtin_firmware;
} TarvoSimCardOptions;

int tarvo_sim_get_options(int card, TarvoSimCardOptions* options);
int tarvo_sim_set_options(int card, const TarvoSimCardOptions* options);

/* ---- Faults ------------------------------------------------------------------- */

enum TarvoSimFault {
  /* The card never takes what the host writes to its outgoing mailboxes. */
  TARVO_SIM_FAULT_STUCK_MAILBOX = 1,
  /* The card takes commands and their data but never posts a reply. */
  TARVO_SIM_FAULT_SILENT = 2
};

/* Switches a fault on (on != 0) or off. */
int tarvo_sim_set_fault(int card, int fault, int on);

/* Makes the driver fail control code `code` on this card from its `nth` call on,
 * counted from now (1 = the next call); `nth` 0 ends the failure. */
int tarvo_sim_fail_control(int card, uint32_t code, uint32_t nth);

/* Corrupts data word `nth` (from 1) of the next data block of host command
 * `command` (0 = of any command) as it arrives on the card. */
int tarvo_sim_corrupt_data_word(int card, uint32_t command, uint32_t nth);

/* ---- Queries ------------------------------------------------------------------ */

typedef struct TarvoSimCardState {
  int32_t open;              /* a handle is open on the card's device */
  int32_t program_running;   /* a controller program arrived and matched its identity */
  uint32_t program_firmware; /* its EPROM version << 16 | program version; 0 when none */
  uint32_t program_build;    /* its build number */
  int32_t fpga_loaded;       /* an FPGA image arrived whole and was accepted */
  uint32_t fpga_variant;     /* the variant the image names (0, 10 or 40) */
  uint32_t text_bytes;       /* bytes of the last text section received */
  uint32_t data_bytes;       /* bytes of the last data section received */
  uint32_t fpga_bytes;       /* bytes of the last FPGA image received (padded size) */
  uint32_t card_resets;      /* full resets through the control register */
  uint32_t reset_pulses;     /* mailbox reset pulses through the control register */
  uint32_t commands;         /* host commands received */
  int32_t parameter_block_set;
  int32_t parameter_block[6]; /* the frame geometry of the last parameter block */
  int32_t controller_mode_set;
  uint32_t controller_mode; /* of the last controller-mode command */
  uint32_t cooler_code;     /* last cooler DAC code (999 = off) */
  uint32_t cooler_reading;  /* last temperature reading answered */
  uint32_t cooler_ramp[2];  /* ramp word and idle code of the last cooler-ramp command */
} TarvoSimCardState;

int tarvo_sim_card_state(int card, TarvoSimCardState* state);

typedef struct TarvoSimCommand {
  uint32_t words[4];   /* the command as the card took it */
  uint32_t data_words; /* data words received, the checksum word not counted */
  int32_t checksum_ok; /* 1 when a data block came with the right checksum */
  int32_t answered;    /* 1 when a reply was posted */
  uint32_t reply[3];   /* the (last) reply: incoming mailboxes 2, 3 and 4 */
} TarvoSimCommand;

/* The number of host commands the card received since it was attached or reset. */
uint32_t tarvo_sim_command_count(int card);
/* Command `index` (from 0, in the order received); 0 when there is none. */
int tarvo_sim_command(int card, uint32_t index, TarvoSimCommand* command);

/* How often control code `code` was called on this card. */
uint32_t tarvo_sim_control_calls(int card, uint32_t code);

/* ---- Configuration directory ---------------------------------------------------- */

typedef struct TarvoSimConfigOptions {
  int32_t try_dir;          /* [System] TryDir: 1 lets the library read these files */
  int32_t write_ini;        /* 0 writes the stand-in files only, without detector.ini */
  uint32_t program_version; /* the controller program version that vexa.cof carries */
} TarvoSimConfigOptions;

/* Fills `options` with the defaults: try_dir 1, write_ini 1, program version 160. */
void tarvo_sim_default_config_options(TarvoSimConfigOptions* options);

/* Writes a profile's configuration directory (created when missing): detector.ini
 * and the stand-in controller program and FPGA images. `options` null means the
 * defaults. Answers 1, or 0 for an unknown profile or a file that could not be
 * written. */
int tarvo_sim_write_config(const char* profile, const char* directory,
                           const TarvoSimConfigOptions* options);

#ifdef __cplusplus
}
#endif

#endif
