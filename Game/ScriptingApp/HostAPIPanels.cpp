// The host functions that reach the interface: the scripted overlay's animations, the HUD's
// panels and their buttons, the resource bar's countdowns, the building being placed and the
// diplomacy screen. Outside a
// running game there is no panel to find: nil or nothing.
#include <cmath>
#include <string>

#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cFloatingPanel.h"
#include "Game/Hud/cResourcesPanel.h"
#include "Game/HudCommand/cCommandPanel.h"
#include "Game/HudCommand/cFunctionPanel.h"
#include "Game/HudCommand/cSelectionsPanel.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cMapObject.h"
#include "Game/InGame/cAnimMenu.h"
#include "Game/InGame/cDiplomacyMenu.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scripting/HostAPI.h"
#include "Game/Scripting/HostArgs.h"

namespace {

// A panel's id or a child index, or nil where there is none.
int IdOrNil(const HostArgs& args, int16_t id) { return id >= 0 ? args.Number(id) : args.Nil(); }

// A function name: a string, at most the length of a name scripts register.
bool FunctionName(const HostArgs& args, int index, std::string* out) {
  return lua_isstring(args.State(), index) && !lua_isnumber(args.State(), index) && args.Text(index, out);
}

int ShowAnimation(lua_State* L) {
  const HostArgs args(L, "HOST_SHOW_UI_ANIMATION");
  std::string asset;
  int32_t x = 0, y = 0, duration = 0;
  if (!args.Text(1, &asset) || !args.Int(2, &x) || !args.Int(3, &y) || !args.Int(4, &duration) || !cAnimMenu::Exists())
    return args.Nil();
  return args.Number(cAnimMenu::GetInstance()->AddAnimation(asset.c_str(), x, y, duration));
}

int HideAnimation(lua_State* L) {
  const HostArgs args(L, "HOST_HIDE_UI_ANIMATION");
  int32_t id = 0;
  if (args.Int(1, &id) && cAnimMenu::Exists()) cAnimMenu::GetInstance()->RemoveAnimation(id);
  return args.None();
}

// The button at the child index of the panel with the 16-bit floating id runs the function when
// pressed; a child that is no button, or none, takes nothing.
int SetFloatingButtonCallback(lua_State* L) {
  const HostArgs args(L, "HOST_SET_FLOATING_BUTTON_MOUSEDOWN_CALLBACK");
  int32_t id = 0, index = 0;
  std::string function;
  if (!args.Int(1, &id) || !args.Int(2, &index) || !FunctionName(args, 3, &function) || id < INT16_MIN ||
      id > INT16_MAX)
    return args.None();
  const cFloatingPanel* panel = cFloatingManager::GetInstance()->FindObjectById(static_cast<int16_t>(id));
  if (!panel || index < 0 || index >= panel->m_childCount) return args.None();
  if (auto* button = dynamic_cast<cFloatingButton*>(panel->m_children[index]))
    button->m_scriptCall.SetFunction(function.c_str());
  return args.None();
}

int CommandPanel(lua_State* L) {
  const HostArgs args(L, "HOST_GET_COMMAND_PANEL");
  return IdOrNil(args, cCommandPanel::GetFloatingId());
}

int CommandPanelButton(lua_State* L) {
  const HostArgs args(L, "HOST_GET_BTN_ON_COMMAND_PANEL");
  int32_t kind = 0;
  if (!args.Int(1, &kind) || cCommandPanel::GetFloatingId() < 0) return args.Nil();
  return IdOrNil(args, cCommandPanel::GetButton(kind));
}

// A panel button's script function: the button's number, first..last, then the function's name.
bool ButtonFunction(const HostArgs& args, int32_t first, int32_t last, int32_t* button, std::string* function) {
  return args.Int(1, button) && FunctionName(args, 2, function) && *button >= first && *button <= last;
}

int SetFunctionPanelCallback(lua_State* L) {
  const HostArgs args(L, "HOST_SET_FUNCTION_PANEL_BUTTON_CALLBACK");
  int32_t button = 0;
  std::string function;
  if (ButtonFunction(args, 1, 4, &button, &function)) cFunctionPanel::SetButtonFunction(button, function.c_str());
  return args.None();
}

int SelectionPanel(lua_State* L) {
  const HostArgs args(L, "HOST_GET_SELECTION_PANEL");
  return IdOrNil(args, cSelectionsPanel::GetFloatingId());
}

int SelectionPanelButton(lua_State* L) {
  const HostArgs args(L, "HOST_GET_BTN_ON_SELECTION_PANEL");
  int32_t button = 0;
  int16_t value = -1;
  if (!args.Int(1, &button) || !cSelectionsPanel::GetButtonValue(button, &value)) return args.Nil();
  // The castable flags are a value of their own (flag 0 + 256 x flag 1); the rest are indices.
  if (button == cSelectionsPanel::RUN_CASTABLE) return args.Number(static_cast<uint16_t>(value));
  return IdOrNil(args, value);
}

int SetSelectionPanelSpellCallback(lua_State* L) {
  const HostArgs args(L, "HOST_SET_SLECTION_PANEL_SPELL_BUTTON_CALLBACK");
  int32_t which = 0;
  std::string function;
  if (ButtonFunction(args, 0, 1, &which, &function)) cSelectionsPanel::SetSpellButtonFunction(which, function.c_str());
  return args.None();
}

// The resource bar shows only while a game runs.
int QuickSpellId(lua_State* L) {
  const HostArgs args(L, "HOST_GET_QUICK_SPELL_ID");
  int32_t slot = 0;
  if (!args.Int(1, &slot) || !cGameMode::Get().IsGame()) return args.Nil();
  return args.Number(cResourcesPanel::GetQuickSpell(slot));
}

// The building type the player is placing with the mouse; nil while none is.
int PlacementId(lua_State* L) {
  const HostArgs args(L, "HOST_GET_PLACEMENT_ID");
  const cBuildingPlacement& placement = cGameInputHandler::GetInstance()->m_placement;
  const cMapObject* type =
      placement.m_active ? cActiveObjectManager::GetInstance()->GetTypeAt(placement.m_typeIndex) : nullptr;
  return type ? args.Number(type->m_id) : args.Nil();
}

// The diplomacy screen when it is open; null otherwise.
cDiplomacyMenu* OpenDiplomacy() {
  cDiplomacyMenu* menu = cDiplomacyMenu::HasInstance() ? cDiplomacyMenu::GetInstance() : nullptr;
  return menu && menu->m_Open ? menu : nullptr;
}

int IsDiplomacyMenuOpen(lua_State* L) {
  const HostArgs args(L, "HOST_IS_DIPLOMACY_MENU_OPEN");
  int32_t building = 0;
  if (!args.Int(1, &building)) return args.Nil();
  const cDiplomacyMenu* menu = OpenDiplomacy();
  return args.Number(menu && menu->GetSiteId() == building ? 1 : 0);
}

int DiplomacyMenuOption(lua_State* L) {
  const HostArgs args(L, "HOST_GET_DIPLOMACY_MENU_OPTION");
  int32_t building = 0;
  if (!args.Int(1, &building)) return args.Nil();
  const cDiplomacyMenu* menu = OpenDiplomacy();
  return args.Number(menu && menu->GetSiteId() == building ? menu->GetSelectedIndex() : -1);
}

int DiplomacyBuilding(lua_State* L) {
  const HostArgs args(L, "HOST_GET_DIPLOMACY_BUILDING");
  const cDiplomacyMenu* menu = OpenDiplomacy();
  return args.Number(menu ? menu->GetSiteId() : -1);
}

// The resource bar's countdowns: an optional last argument names timer 0 or 1 (0 when absent);
// any other number is refused. Without a bar (outside a game) nothing happens.
bool TimerArgs(const HostArgs& args, int index, int* timer) {
  int32_t value = 0;
  if (index <= lua_gettop(args.State()) && lua_rawtag(args.State(), index) != LUA_TNIL && !args.Int(index, &value)) {
    args.WarnInvalid();
    return false;
  }
  if (value < 0 || value >= cResourcesPanel::kTimers) {
    args.WarnIndex();
    return false;
  }
  *timer = value;
  return true;
}

int DisplayTimer(lua_State* L) {
  const HostArgs args(L, "HOST_DISPLAY_TIMER");
  double minutes = 0.0, seconds = 0.0;
  int timer = 0;
  if (!args.Number(1, &minutes) || !args.Number(2, &seconds) || !TimerArgs(args, 3, &timer)) return HostArgs::None();
  // Whole minutes and seconds; a duration beyond 32 bits stops at the largest.
  const double ms = std::trunc(minutes) * 60000.0 + std::trunc(seconds) * 1000.0;
  const int32_t duration = ms >= 2147483647.0 ? 2147483647 : ms <= 0.0 ? 0 : static_cast<int32_t>(ms);
  if (cResourcesPanel* bar = cResourcesPanel::GetInstance()) {
    bar->StartTimer(timer, duration);
    bar->SetTimerVisible(timer, true);
  }
  return HostArgs::None();
}

int HideTimer(lua_State* L) {
  const HostArgs args(L, "HOST_HIDE_TIMER");
  int timer = 0;
  if (!TimerArgs(args, 1, &timer)) return HostArgs::None();
  if (cResourcesPanel* bar = cResourcesPanel::GetInstance()) bar->SetTimerVisible(timer, false);
  return HostArgs::None();
}

int IsTimerOn(lua_State* L) {
  const HostArgs args(L, "HOST_IS_TIMER_ON");
  int timer = 0;
  cResourcesPanel* bar = cResourcesPanel::GetInstance();
  if (!TimerArgs(args, 1, &timer) || !bar) return args.Nil();
  return args.Number(bar->IsTimerOn(timer) ? 1 : 0);
}

int GetTimer(lua_State* L) {
  const HostArgs args(L, "HOST_GET_TIMER");
  int timer = 0;
  cResourcesPanel* bar = cResourcesPanel::GetInstance();
  if (!TimerArgs(args, 1, &timer) || !bar) return args.Nil();
  return args.Number(bar->GetTimerRemaining(timer));
}

}  // namespace

void RegisterPanelsFunctions(HostRegistrar& r) {
  r.Family({
      {"HOST_SHOW_UI_ANIMATION", &ShowAnimation},
      {"HOST_HIDE_UI_ANIMATION", &HideAnimation},
      {"HOST_SET_FLOATING_BUTTON_MOUSEDOWN_CALLBACK", &SetFloatingButtonCallback},
      {"HOST_GET_COMMAND_PANEL", &CommandPanel},
      {"HOST_GET_BTN_ON_COMMAND_PANEL", &CommandPanelButton},
      {"HOST_SET_FUNCTION_PANEL_BUTTON_CALLBACK", &SetFunctionPanelCallback},
      {"HOST_GET_PLACEMENT_ID", &PlacementId},
      {"HOST_IS_DIPLOMACY_MENU_OPEN", &IsDiplomacyMenuOpen},
      {"HOST_GET_DIPLOMACY_MENU_OPTION", &DiplomacyMenuOption},
      {"HOST_GET_DIPLOMACY_BUILDING", &DiplomacyBuilding},
      {"HOST_GET_QUICK_SPELL_ID", &QuickSpellId},
      {"HOST_GET_SELECTION_PANEL", &SelectionPanel},
      {"HOST_GET_BTN_ON_SELECTION_PANEL", &SelectionPanelButton},
      {"HOST_SET_SLECTION_PANEL_SPELL_BUTTON_CALLBACK", &SetSelectionPanelSpellCallback},
      {"HOST_DISPLAY_TIMER", &DisplayTimer},
      {"HOST_HIDE_TIMER", &HideTimer},
      {"HOST_IS_TIMER_ON", &IsTimerOn},
      {"HOST_GET_TIMER", &GetTimer},
  });
}
