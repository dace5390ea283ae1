// The scripting engine's call of a named function with up to three numbers.
#pragma once

#include <cstdint>

// False when the function did not run.
bool RunScriptFunction(const char* function, int32_t a, int32_t b, int32_t c, int argc);
