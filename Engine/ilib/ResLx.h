// Reader of RESLX resource libraries: a 4-byte item count and index records of a 34-byte name
// (at most 33 characters) and a 4-byte offset.
#pragma once

#include "Engine/ilib/ResLibrary.h"

constexpr int RESLX_NAME_BYTES = 34;
constexpr int RESLX_NAME_MAX = RESLX_NAME_BYTES - 1;
constexpr int RESLX_RECORD_BYTES = RESLX_NAME_BYTES + 4;

class ResLx : public ResLibrary {
public:
  ResLx();
};

extern const char RESLX_TAG[];
