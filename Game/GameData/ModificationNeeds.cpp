#include "Game/GameData/ModificationNeeds.h"

#include "Game/VQRMain/NeedsTrace.h"

ModificationNeeds g_ModificationNeeds;

// The production info panel will rebuild its cost display.
void RefreshProductionInfoCosts() {
  if (g_ModificationNeeds.refreshProductionInfo) return g_ModificationNeeds.refreshProductionInfo();
  needs_call("RefreshProductionInfoCosts");
}

// The Lua engine will run the function; until then no script runs and the result is 0.
double CallScriptNumber(const char* function, int argc, const double* argv) {
  if (g_ModificationNeeds.callScript) return g_ModificationNeeds.callScript(function, argc, argv);
  needs_call("CallScriptNumber %s %d", function ? function : "", argc);
  return 0.0;
}
