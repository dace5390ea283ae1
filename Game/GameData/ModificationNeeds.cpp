#include "Game/GameData/ModificationNeeds.h"

#include "Game/VQRMain/NeedsTrace.h"

ModificationNeeds g_ModificationNeeds;

// The sides' economy will fold the record into its incomes and per-event rewards.
void AddSideResourceModification(int16_t side, const std::shared_ptr<const LiveModification>& record) {
  if (g_ModificationNeeds.addSideResource) return g_ModificationNeeds.addSideResource(side, record);
  needs_call("AddSideResourceModification %d", side);
}
void RemoveSideResourceModification(int16_t side, const LiveModification* record) {
  if (g_ModificationNeeds.removeSideResource) return g_ModificationNeeds.removeSideResource(side, record);
  needs_call("RemoveSideResourceModification %d", side);
}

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
