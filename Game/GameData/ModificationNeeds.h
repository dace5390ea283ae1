// What the modifications take from parts of the game that are not built yet, under their owners'
// names. The bodies in ModificationNeeds.cpp are minimal stand-ins that note their call
// (needs_call) and report that nothing happened where a result is asked. Each owner replaces its
// part:
//   the HUD's production info panel, which rebuilds its cost display (RefreshProductionInfoCosts);
//   the Lua engine, which runs a global function with numeric arguments (CallScriptNumber).
// Tests play a missing owner's part through g_ModificationNeeds.
#pragma once

#include <cstdint>
#include <memory>

struct LiveModification;

// The sides' economy (body with cGameSide's economy): the side keeps the record it is handed
// (shared, so a record the manager drops is never left dangling in a side's list) until it is
// taken back by the same pointer.
void AddSideResourceModification(int16_t side, const std::shared_ptr<const LiveModification>& record);
void RemoveSideResourceModification(int16_t side, const LiveModification* record);
// Clears the panel's selected entry and asks it to refresh; nothing outside the game modes.
void RefreshProductionInfoCosts();
// Runs the global Lua function with the arguments and gives its first result as a number; 0 when
// no script ran.
double CallScriptNumber(const char* function, int argc, const double* argv);

struct ModificationNeeds {
  void (*refreshProductionInfo)() = nullptr;
  double (*callScript)(const char* function, int argc, const double* argv) = nullptr;
};
extern ModificationNeeds g_ModificationNeeds;
