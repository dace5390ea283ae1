#include "Game/Scripting/ScriptCall.h"

ScriptCall::ScriptCall(const char* function, int results) : m_Function(function ? function : ""), m_Results(results) {}

// Not built yet: the Lua host that runs the named function.
void ScriptCall::Call(double, double, double) {}
// Not built yet: the Lua host that runs the named function.
void ScriptCall::Call() {}
