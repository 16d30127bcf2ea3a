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

/* Makes the driver fail only the `nth` call of control code `code` on this card,
 * counted from now (1 = the next call); `nth` 0 cancels. */
int tarvo_sim_fail_control_once(int card, uint32_t code, uint32_t nth);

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
  uint32_t aux_outputs[16]; /* auxiliary output lines 1..16 as last set (host command 12) */
  uint32_t shutter[3];      /* the last shutter command: word, opening ms, closing ms */
  uint32_t baseline_clamp;  /* of the last baseline-clamp command */
  uint32_t pci_mode[2];     /* mode and value of the last PCI-mode command */
} TarvoSimCardState;

int tarvo_sim_card_state(int card, TarvoSimCardState* state);

/* The state that auxiliary input line `port` (1..16) reads from now on (host
 * command 11); lines read 0 until set. Answers 0 for another port. */
int tarvo_sim_set_aux_input(int card, uint32_t port, uint32_t state);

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

/* The distinct control codes called on this card since it was attached or reset:
 * answers their number and copies at most `capacity` of them, in ascending order,
 * to `codes` (which may be null when `capacity` is 0). */
uint32_t tarvo_sim_control_codes(int card, uint32_t* codes, uint32_t capacity);

/* ---- Acquisitions --------------------------------------------------------------- */

/* The card forms each image from the frame geometry (host command 19), the
 * acquisition block (host command 7) and the row-event table (host command 9) it
 * was sent, and starts on host command 8 once the driver's acquisition has been
 * started (control code 0x22229C); read-outs that arrive while the driver is not
 * acquiring are lost. The driver copies image n (from 1) into slot (n - 1) modulo
 * the images that the registered acquisition buffer (0x2222B8) holds, and sets
 * device event 1 after every `images per DMA` read-outs (word 28 of the block) or
 * event 2 after the last image. Acquisition modes 5 and 7 (0x2222D0) and an image
 * count of 0x7FFFFFFF run until host command 21 or the driver's abort.
 * Extra images (word 7 of 0x2222D0) are not delivered. Trigger modes are not
 * simulated: every acquisition runs on the card's own clock. */

/* Every wait of every card's acquisitions lasts `scale` times its real length
 * (1 real time, 0 no waiting). The first value is that of the environment
 * variable TARVO_SIM_TIME_SCALE, else 1. Answers 0, changing nothing, for a
 * negative or infinite scale or NaN. */
int tarvo_sim_set_time_scale(double scale);

enum TarvoSimScene {
  /* A spectrum: a flat background with a few emission lines and some noise. */
  TARVO_SIM_SCENE_LINES = 0,
  /* Sensor pixel at column x and row y of the image area (from 1, row 1 at the
   * bottom) collects (x + 3y + 7k) mod 251 in exposure k (from 1 in every
   * acquisition; in fast kinetics every series is an exposure, and the exposed
   * rows count from y = 1). Dark and dummy pixels hold 0. */
  TARVO_SIM_SCENE_RAMP = 1
};

/* The card's scene from its next acquisition on. A newly attached or reset card
 * looks at the ramp when the environment variable TARVO_SIM_SCENE is "ramp",
 * else at the lines. */
int tarvo_sim_set_scene(int card, int scene);

/* The card stops delivering once it has taken `images` images of an acquisition
 * (counted from each start), as a card that hangs: the driver goes on reporting
 * an acquisition in progress. Raising the number lets it go on; 0 lifts the hold. */
int tarvo_sim_hold_images(int card, uint32_t images);

/* Once the driver has taken `after_images` images of the running or next
 * acquisition (0: as it starts), it posts the notification `code` once: it sets
 * device event 0, and control code 0x2222F0 answers the code from then on until
 * the driver's next start. Code 0 cancels an injection not yet posted. */
int tarvo_sim_inject_notification(int card, uint32_t code, uint32_t after_images);

/* Changes the camera event status (control code 0x222318) and sets device event 4. */
int tarvo_sim_set_camera_event_status(int card, uint32_t status);

typedef struct TarvoSimAcquisitionState {
  int32_t card_running;     /* the card is taking an acquisition */
  int32_t driver_acquiring; /* started (0x22229C), not ended, aborted or finished */
  uint32_t card_starts;     /* acquisitions the card accepted (host command 8) */
  uint32_t exposures;       /* of the card's running or last acquisition */
  uint32_t readouts;
  uint32_t images_delivered; /* images of the driver's acquisition written to the buffer */
  uint32_t images_lost;      /* images with nowhere to go: driver not acquiring, no buffer */
  uint32_t blocks_signalled; /* times device event 1 or 2 was set */
  uint32_t images_done;      /* the frame information (0x2222EC) */
  uint32_t accumulations_done;
  uint32_t image_pixels;  /* of one read-out of the last accepted row table */
  uint32_t buffer_pixels; /* of the registered acquisition buffer; 0 = none */
  uint32_t buffer_bytes;
  uint32_t storage_mode; /* of control code 0x222304 */
  int32_t parameters_set;
  uint32_t parameters[7];      /* the driver's acquisition parameters (0x2222D0) */
  uint32_t start_addresses[2]; /* the DMA addresses of the last accepted host command 8 */
  int32_t block_set;
  uint32_t block[30];           /* the last acquisition block received (host command 7) */
  uint32_t gate_flag;           /* of the last host command 25 */
  uint32_t row_table_read_mode; /* word 2 of the last host command 9 */
  int32_t row_table_accepted;   /* the last table received is well formed */
} TarvoSimAcquisitionState;

int tarvo_sim_acquisition_state(int card, TarvoSimAcquisitionState* state);

/* The words of the last row-event table the card received (accepted or not):
 * answers their number and copies at most `capacity` of them to `words` (which
 * may be null when `capacity` is 0). Answers 0 for none or no such card. */
uint32_t tarvo_sim_row_table(int card, uint32_t* words, uint32_t capacity);

/* ---- Sequencer heads -------------------------------------------------------------- */

/* A card of a profile with a sequencer head (pci-em) carries the head's chips on
 * its I2C bus (host commands 27 to 31): the head logic at 0x70 with the clock
 * sequencer, the head record EEPROM (eight chips at 0x50..0x57, or one at 0x51
 * with two-byte addresses; writes need register 0xFB of 0x70 at 1), converters at
 * 0x0C and 0x0D (three-byte commands), 0x2C and 0x2E, and the cooler at 0x4C
 * (register 0x40). Its acquisitions take their pixels from the program that was
 * downloaded to the head, as many per read-out as the row-event table reads; a
 * program that makes fewer leaves the acquisition waiting. In fast kinetics the
 * light falls on the bottom rows of the image area only: as many as the block's
 * exposed rows, counted from 1. Other cards answer 0 to the functions below. */

enum TarvoSimEepromForm {
  TARVO_SIM_EEPROM_EIGHT_BLOCKS = 0,
  TARVO_SIM_EEPROM_TWO_BYTE_ADDRESS = 1
};

enum TarvoSimEepromContents {
  TARVO_SIM_EEPROM_RECORD = 0, /* the profile's head record */
  TARVO_SIM_EEPROM_ERASED = 1, /* every byte 0xFF */
  TARVO_SIM_EEPROM_GARBAGE = 2 /* bytes that hold no record */
};

typedef struct TarvoSimHeadOptions {
  int32_t eeprom_form;     /* TarvoSimEepromForm */
  int32_t eeprom_contents; /* TarvoSimEepromContents */
  int32_t record_version;  /* the layout version the record is written in */
  int32_t engine_version;  /* the record's head engine version; -1: the profile's */
  int32_t width, height;   /* the sensor's image columns and rows; 0: the profile's */
} TarvoSimHeadOptions;

/* Fills `options` with those of the head a card comes with: eight blocks, the
 * record in version 12, the profile's engine version and sensor. A smaller
 * sensor reads out faster; its record tells the library its size. */
void tarvo_sim_default_head_options(TarvoSimHeadOptions* options);

/* Swaps the card's head for a new one built with these options (a fresh head:
 * nothing loaded, every register 0). */
int tarvo_sim_set_head(int card, const TarvoSimHeadOptions* options);

/* While on, no chip of the head acknowledges a transfer. */
int tarvo_sim_set_head_no_acknowledge(int card, int on);

typedef struct TarvoSimHeadState {
  uint8_t registers[256];       /* of the head logic (0x70), as last written */
  int32_t sequencer_running;    /* a loaded program runs and has not ended */
  uint32_t block_downloads;     /* programs that arrived whole as one block */
  uint32_t word_commits;        /* pattern words committed one by one */
  uint32_t instruction_commits; /* instructions committed one by one */
  uint32_t cooler_code;         /* register 0x40 of the cooler as last written */
} TarvoSimHeadState;

int tarvo_sim_head_state(int card, TarvoSimHeadState* state);

/* The head record EEPROM's bytes (2048): answers their number and copies at most
 * `capacity` of them; 0 for a card without a head. */
uint32_t tarvo_sim_head_eeprom(int card, uint8_t* bytes, uint32_t capacity);

/* The {high, low} last sent to channel `select` of converter `device` (0x0C or
 * 0x0D); answers 0 when nothing was sent there. */
int tarvo_sim_head_converter(int card, uint32_t device, uint32_t select, uint8_t value[2]);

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
