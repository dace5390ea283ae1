// The host functions for diplomacy: alliances between players and the agents a building
// hands back. The actions, their messages, notices, availability and overrides wait for the
// diplomatic action registry.
#include <cstdint>

#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scripting/HostAPI.h"
#include "Game/Scripting/HostArgs.h"
#include "Game/Scripting/HostObjects.h"

namespace {

constexpr const char* kNames[] = {
    "HOST_REGISTER_DIPLOMATIC_ACTION",
    "HOST_DIPLOMATIC_MESSAGE",
    "HOST_ESPIONAGE_MESSAGE",
    "HOST_DIPLOMATIC_RESPONSE",
    "HOST_SET_DIPLOMATIC_OPTION_AVAILABILITY",
    "HOST_GET_DIPLOMATIC_OPTION_AVAILABILITY",
    "HOST_SET_ALL_DIPLOMATIC_OPTION_AVAILABILITY",
    "HOST_ADD_DIPLOMATIC_OVERRIDE",
    "HOST_REMOVE_DIPLOMATIC_OVERRIDE",
    "HOST_DIPLOMACY_ACTION_NOTIFY_MESSAGE_POPUP",
    "HOST_DIPLOMACY_ACTION_NOTIFY_MESSAGE_FEEDBACK_POPUP",
    "HOST_GARRISON_ALL_LEFTOVER_DIPLOMATIC_UNIT",
    "HOST_SET_ALLIANCE",
    "HOST_BREAK_ALLIANCE",
};

// Alliances are made only between two different players' sides: a computer player's
// alliances are its own business.
template <bool Allied>
int ChangeAlliance(const HostArgs& args) {
  int16_t a = 0, b = 0;
  if (!args.Side(1, false, &a) || !args.Side(2, false, &b) || a == b) return HostArgs::None();
  cGameSide* sideA = cGameScenarioData::SideInGame(a);
  cGameSide* sideB = cGameScenarioData::SideInGame(b);
  if (!sideA || !sideB || sideA->m_controller != cSide::kHuman || sideB->m_controller != cSide::kHuman)
    return HostArgs::None();
  if (Allied) {
    sideA->SetAlliance(b);
    sideB->SetAlliance(a);
  } else {
    sideA->ClearAlliance(b);
    sideB->ClearAlliance(a);
  }
  return HostArgs::None();
}
int HOST_SET_ALLIANCE(lua_State* L) { return ChangeAlliance<true>(HostArgs(L, "HOST_SET_ALLIANCE")); }
int HOST_BREAK_ALLIANCE(lua_State* L) { return ChangeAlliance<false>(HostArgs(L, "HOST_BREAK_ALLIANCE")); }

// The side's agents kept in its own building come out as armies (on the host).
int HOST_GARRISON_ALL_LEFTOVER_DIPLOMATIC_UNIT(lua_State* L) {
  const HostArgs args(L, "HOST_GARRISON_ALL_LEFTOVER_DIPLOMATIC_UNIT");
  cBuildingInstance* building = host_objects::BuildingArg(args, 1);
  int16_t side = 0;
  if (building && args.Side(2, false, &side) && building->m_side == side) building->ReleaseAgents(side);
  return HostArgs::None();
}

}  // namespace

// Not built yet: the diplomatic action registry's host functions, alliances and agents aside
void RegisterDiplomacyFunctions(HostRegistrar& r) {
  r.Family<kNames>(std::make_index_sequence<sizeof kNames / sizeof *kNames>(),
                   {
                       {"HOST_GARRISON_ALL_LEFTOVER_DIPLOMATIC_UNIT", &HOST_GARRISON_ALL_LEFTOVER_DIPLOMATIC_UNIT},
                       {"HOST_SET_ALLIANCE", &HOST_SET_ALLIANCE},
                       {"HOST_BREAK_ALLIANCE", &HOST_BREAK_ALLIANCE},
                   });
}
