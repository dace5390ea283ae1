/*
 * Sets up the common library reader for 2-byte counts and 9-byte names.
 */
#include "Engine/ilib/ResX.h"

const char RESX_TAG[] = "Engine\\ilib\\resx";

ResX::ResX() : ResLibrary(2, RESX_NAME_BYTES, RESX_TAG) {}
