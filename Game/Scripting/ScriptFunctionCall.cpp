#include "Game/Scripting/ScriptFunctionCall.h"

// Not built yet: the scripting engine's calls with arguments; nothing runs
bool RunScriptFunction(const char*, int32_t, int32_t, int32_t, int) { return false; }
