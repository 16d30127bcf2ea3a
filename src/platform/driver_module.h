// The entry points of the user-space driver module that stands in for the PCI
// card's kernel driver on POSIX systems ("libqeltr.so"). This is the boundary
// between the library and the driver: the module implements these C functions,
// and the library's POSIX platform layer calls them. Nothing else is shared.
//
//   int tarvo_driver_open(const char* deviceName, const TarvoDriverHost* host);
//       Opens a device by name ("\\\\.\\QELTR1"); answers a handle >= 0, or -1
//       when there is no such device. `host` stays valid while the module is loaded.
//   int tarvo_driver_control(int handle, uint32_t code, const void* in, uint32_t inBytes,
//                            void* out, uint32_t outBytes, uint32_t* returned);
//       One device control call; answers 1 on success, 0 on failure, and -1 for a
//       control code that the driver does not know (an invalid function).
//   void tarvo_driver_close(int handle);
//   int tarvo_driver_registry(const char* key, const char* value, void* data,
//                             uint32_t* bytes);   (optional)
//       Serves the driver's registry values (under HKEY_LOCAL_MACHINE): answers
//       1 and the value's bytes, or 0 when there is no such value. With data null,
//       only the size is given in *bytes; otherwise *bytes is the room at data
//       on entry and the number of bytes written on return.
//
// The host services let the driver reach what the library hands it as 32-bit words.
#ifndef TARVO_PLATFORM_DRIVER_MODULE_H
#define TARVO_PLATFORM_DRIVER_MODULE_H

/* A C header, shared with the drivers. */
/* NOLINTNEXTLINE(modernize-deprecated-headers) */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* NOLINTNEXTLINE(modernize-use-using) */
typedef struct TarvoDriverHost {
  uint32_t version; /* 1 */
  /* Sets the event that an event word names; unknown words are ignored. */
  void (*set_event)(uint32_t eventWord);
  /* The memory that an address word names, when at least `bytes` long; else null. */
  void* (*resolve_address)(uint32_t addressWord, uint32_t bytes);
} TarvoDriverHost;

#ifdef __cplusplus
}
#endif

#endif
