// Reader of resx resource libraries: a signed 2-byte item count (at most 32,767 items) and index
// records of a 9-byte name (at most 8 characters) and a 4-byte offset.
#pragma once

#include "Engine/ilib/ResLibrary.h"

constexpr int RESX_NAME_BYTES = 9;
constexpr int RESX_NAME_MAX = RESX_NAME_BYTES - 1;
constexpr int RESX_RECORD_BYTES = RESX_NAME_BYTES + 4;
constexpr int RESX_COUNT_MAX = 32767;

class ResX : public ResLibrary {
public:
  ResX();
};

extern const char RESX_TAG[];
