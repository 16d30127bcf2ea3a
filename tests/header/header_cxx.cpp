// tarvo.h included alone by a C++ client.
#include "tarvo.h"

static_assert(sizeof(TarvoCapabilities) == 40, "the capabilities record has 10 words");
static_assert(sizeof(TarvoStatus) == 4, "a status is 32 bits");

// The declarations have C linkage and the stated types.
TarvoStatus(TARVO_CALL* const kInitialize)(const char*) = &Initialize;
int32_t(TARVO_CALL* const kIdTarvoDll)(void) = &IdTarvoDll;
