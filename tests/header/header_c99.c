/* tarvo.h included alone by a strict C99 client. */
#include "tarvo.h"

int TarvoHeaderCheckC99(void);

int TarvoHeaderCheckC99(void) {
  TarvoCapabilities caps;
  TarvoStatus status = ST_SUCCESS;
  caps.size = (uint32_t)sizeof caps;
  return caps.size == 40u && status == 20002u;
}
