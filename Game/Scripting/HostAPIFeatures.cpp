// The host functions for unit effects, features, diplomatic costs and agents, animations and
// interface panels.
#include "Game/AI/cVisibleUnitsPool.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Scripting/HostAPI.h"
#include "Game/Scripting/HostArgs.h"

namespace {

constexpr const char* kNames[] = {
    "HOST_CHECK_DIPLOMACY_ACTION_COST",
    "HOST_DEDUCT_DIPLOMACY_ACTION_COST",
    "HOST_GAIN_DIPLOMACY_ACTION_COST",
    "HOST_DIPLOMATIC_UNIT_RETIRE",
    "HOST_ADD_TRADER_INTO_BUILDING",
    "HOST_SET_TRANSPARENCY",
    "HOST_ACTIVATE_ARMY_EFFECT",
    "HOST_IS_INVINCIBLE",
    "HOST_IS_INVISIBLE",
    "HOST_CALC_DIST",
    "HOST_COUNT_COMBAT_THREATS",
    "HOST_DESTROY_FEATURES_XYR",
    "HOST_DESTROY_FEATURE_BY_ID",
    "HOST_CREATE_FEATURE_BY_NAME",
    "HOST_GET_FEATURE_BY_XYR",
    "HOST_GET_AGE_GREATER_HERO",
    "HOST_SET_CUSTOM_ANIMATION",
    "HOST_SET_IDLE_ANIMATION",
    "HOST_UNIT_ENABLE_ATTACK",
    "HOST_FREEZE_ACTIVE_OBJECT",
    "HOST_UNIT_SET_INVINCIBLE",
    "HOST_SHOW_UI_ANIMATION",
    "HOST_HIDE_UI_ANIMATION",
    "HOST_SET_FLOATING_BUTTON_MOUSEDOWN_CALLBACK",
    "HOST_GET_COMMAND_PANEL",
    "HOST_GET_BTN_ON_COMMAND_PANEL",
    "HOST_SET_FUNCTION_PANEL_BUTTON_CALLBACK",
    "HOST_GET_PLACEMENT_ID",
    "HOST_IS_DIPLOMACY_MENU_OPEN",
    "HOST_GET_DIPLOMACY_MENU_OPTION",
    "HOST_GET_DIPLOMACY_BUILDING",
    "HOST_GET_QUICK_SPELL_ID",
    "HOST_GET_ALLOW_SELECTION_CHANGES",
    "HOST_SET_ALLOW_SELECTION_CHANGES",
    "HOST_GET_SELECTION_PANEL",
    "HOST_GET_BTN_ON_SELECTION_PANEL",
    "HOST_SET_SLECTION_PANEL_SPELL_BUTTON_CALLBACK",
};

}  // namespace

// The armies and attacking buildings hostile to the object within its sight, invulnerable ones
// left out; 0 when the id names no object.
int ScriptingEngine::HostAPI::HOST_COUNT_COMBAT_THREATS(lua_State* L) {
  const HostArgs args(L, "HOST_COUNT_COMBAT_THREATS");
  int32_t id = -1;
  if (!args.Int(1, &id)) return args.Nil();
  if (!cActiveObjectInstanceManager::HasInstance() || !cActiveObjectInstanceManager::GetInstance()->GetObject(id))
    return args.Number(0);
  return args.Number(cVisibleUnitsPool::GetInstance()->CountCombatThreats(id));
}

// Not built yet: the effect, feature, agent, animation and panel host functions but one
void RegisterFeaturesFunctions(HostRegistrar& r) {
  r.Family<kNames>(std::make_index_sequence<sizeof kNames / sizeof *kNames>(),
                   {{"HOST_COUNT_COMBAT_THREATS", &ScriptingEngine::HostAPI::HOST_COUNT_COMBAT_THREATS}});
}
