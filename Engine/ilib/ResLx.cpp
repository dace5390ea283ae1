/*
 * Sets up the common library reader for 4-byte counts and 34-byte names.
 */
#include "Engine/ilib/ResLx.h"

const char RESLX_TAG[] = "Engine\\ilib\\RESLX";

ResLx::ResLx() : ResLibrary(4, RESLX_NAME_BYTES, RESLX_TAG) {}
