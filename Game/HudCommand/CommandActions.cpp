// The command panel's clicks: questions, changes of the local side's selected armies, orders,
// requests to the multiplayer host and the screens they open.
#include "Game/HudCommand/CommandActions.h"

#include <cmath>

#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/cYesNoMenu.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/GameData/cBuilding.h"
#include "Game/GameData/cPortal.h"
#include "Game/GameData/cUpgradeRule.h"
#include "Game/Hud/cNotificationPanel.h"
#include "Game/Hud/cPopupHelp.h"
#include "Game/HudCommand/CommandMessages.h"
#include "Game/HudCommand/CommandTooltips.h"
#include "Game/HudCommand/cCommandPanel.h"
#include "Game/InGame/cDemonStoneMenu.h"
#include "Game/InGame/cDiplomacyMenu.h"
#include "Game/InGame/cPromoteBoxMenu.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Input/cSelectionManager.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/GameData/SpellManager.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Settings/cGameSettings.h"
#include "Game/Sound/cvqrSoundManager.h"

namespace command {

namespace {

// Turns command panel clicks into effects on the current selection. Most callbacks check the
// press, look the selection up anew, and then change the local side's armies directly, send a
// building request, set the input handler's click mode or open a screen. Destroying and upgrading
// a building take two steps: the click opens a yes/no question and the answer callback checks the
// selection again before sending the request. Between the steps the state lives in
// s_pendingDestroy and in the panel's m_chosenUpgradeRule. The selection queries in the middle are
// shared with the panel's layouts and tooltips.
constexpr int32_t kLeft = 1, kMiddle = 3;
// The first two are the moduli of the attitude and combat mode buttons, whose clicks therefore
// choose 0 to 3 and 0 to 2.
constexpr int32_t kAttitudes = 4, kCombatModes = 3, kThinkDelay = 500;
const char* const kLevelUpSound = "Assets\\Sounds\\Armies\\LevelUp.wav";

// The destroy question keeps the building's id, never a pointer: the building may be gone
// before the answer comes.
int32_t s_pendingDestroy = -1;

cCommandPanel* Panel() { return cCommandPanel::HasInstance() ? cCommandPanel::GetInstance() : nullptr; }

cGameSide* LocalGameSide() { return cGameScenarioData::SideInGame(LocalSide()); }

// Heading and message are text keys that are looked up here; the answer callback receives true for
// yes.
void Ask(const char* heading, const char* message, YesNoCallback answer) {
  if (cYesNoMenu* box = cYesNoMenu::GetInstance())
    box->Ask(frontend::Text(heading), frontend::Text(message), answer, nullptr, nullptr, 0);
}

void PlayLevelUp() {
  if (cvqrSoundManager::HasInstance()) cvqrSoundManager::GetInstance()->PlayScreenSound(kLevelUpSound, -1, -1, -1, -1);
}

// This only records what a coming click is for; no order is given here.
void SetClickMode(int32_t mode) {
  if (cGameInputHandler::HasInstance()) cGameInputHandler::GetInstance()->m_mode = mode;
}

bool KnownToLocalSide(const cArmyInstance& army, int32_t spellId) {
  return SpellManager::GetInstance()->TypeOffersSpell(army, spellId, LocalSide());
}

// Looks at the army type's own list, whatever the side; KnownToLocalSide asks the separate
// question for the local side.
bool HasSpellEntry(const cArmyInstance& army, int32_t spellId) {
  if (!army.m_type) return false;
  const VectorDynArray<cTypeSpell>& spells = army.m_type->m_spells;
  for (int i = 0; i < spells.size(); ++i)
    if (spells[i].spellId == spellId) return true;
  return false;
}

// After a promotion: the panel shows the new state and the tooltip the new price.
void AfterPromotion() {
  cCommandPanel* panel = Panel();
  if (!panel) return;
  panel->m_refreshRequested = 1;
  panel->m_upgradeChoiceMode = 0;
  panel->LayoutPromoteButton();
  // The pointer may still rest on the button, so no new hover event need come. Hiding the tooltip
  // and calling the hover handler by hand rebuilds it with the new price.
  if (cFloatingButton* button = panel->GetButtonFor(CMD_PROMOTE)) {
    HideTooltip();
    OnPromoteHover(button->m_id, 1);
  }
}

// The upgrade question about the panel's chosen rule.
void AskUpgrade() {
  cCommandPanel* panel = Panel();
  const cBuildingInstance* building = OwnSelectedBuilding();
  if (!panel || !building) return;
  const cBuilding* type = dynamic_cast<const cBuilding*>(building->m_type);
  // The rule is found again from the stored index on each call, so a rule that no longer resolves
  // for this building ends in no question at all.
  const cUpgradeRule* rule =
      type ? type->GetUpgradeRule(LocalSide(), static_cast<int16_t>(panel->m_chosenUpgradeRule)) : nullptr;
  if (!rule) return;
  const UpgradeTexts* texts = UpgradeTextsOf(rule->action);
  if (texts) Ask(texts->title, texts->query, OnUpgradeConfirm);
}

// An open screen is closed and opened again rather than left closed. Callers set the mode, and
// where needed the site, before calling this.
void ToggleScreen(cDiplomacyMenu* screen) {
  if (!screen) return;
  if (screen->m_Open) screen->Close();
  screen->Open(-1, -1);
}

// An open screen is closed and opened again, so a second press shows the stones' state anew.
void OpenDemonstoneScreen() {
  if (cDemonStoneMenu* screen = cDemonStoneMenu::GetInstance()) screen->OpenCentred();
}

}  // namespace

// Without a local side the result is 0, the same value as for a mortal side.
int32_t LocalRace() {
  const cGameSide* side = LocalGameSide();
  return side ? side->m_race : 0;
}

bool LocalIsDemon() { return cStatisticsManager::IsDemonSide(LocalSide()); }

bool LocalCanAfford(const cResourceAmounts& cost) {
  const cGameSide* side = LocalGameSide();
  return side && side->m_resources.CanAfford(cost);
}

void PlayClick() {
  if (cvqrSoundManager::HasInstance())
    cvqrSoundManager::GetInstance()->PlayScreenSound("Assets\\Sounds\\Misc\\Click.wav", 512, 384, 1, -1);
}

cBuildingInstance* LiveBuilding(int32_t id) {
  if (!IsValidInstanceId(id)) return nullptr;
  cMapObjectActiveInstance* object = cActiveObjectInstanceManager::GetInstance()->GetObject(id);
  // The kind test must come before the static_cast below, because the id may name an army or
  // another object.
  if (!object || !object->m_alive || object->m_activeKind != KIND_BUILDING) return nullptr;
  return static_cast<cBuildingInstance*>(object);
}

cBuildingInstance* SelectedBuilding() {
  const int32_t id = cMapSystem::GetInstance()->m_selectedBuilding;
  if (!IsValidInstanceId(id)) return nullptr;
  return dynamic_cast<cBuildingInstance*>(cActiveObjectInstanceManager::GetInstance()->GetObject(id));
}

cBuildingInstance* OwnSelectedBuilding() {
  cBuildingInstance* building = SelectedBuilding();
  return building && building->m_side == LocalSide() ? building : nullptr;
}

int SelectedCount() { return cListManager::GetInstance()->m_selectionCount; }

std::vector<const cUpgradeRule*> UpgradeRules(const cBuildingInstance& building) {
  const cBuilding* type = dynamic_cast<const cBuilding*>(building.m_type);
  return type ? type->GetUpgradeRules(LocalSide()) : std::vector<const cUpgradeRule*>();
}

// The building's flag and the side's general permission are both required. A side without the
// village permission also needs at least one rule other than fortify or infest: a list of fortify
// alone gives false, and adding a rule with another action gives true.
bool UpgradeAllowed(const cBuildingInstance& building, const std::vector<const cUpgradeRule*>& rules) {
  const cGameSide* side = LocalGameSide();
  if (building.m_canUpgrade != 1 || !side || !side->m_canUpgradeBuildings) return false;
  if (side->m_canUpgradeVillages) return true;
  for (const cUpgradeRule* rule : rules)
    if (rule->action != UPGRADE_FORTIFY && rule->action != UPGRADE_INFEST) return true;
  return false;
}

bool IsDamaged(const cBuildingInstance& building) {
  const float missing = building.m_stats.m_maxLife[cObjectStats::FINAL] - building.m_stats.m_life;
  // The cast drops fractions, so 0.5 points missing counts as undamaged and 1.3 as damaged. The
  // finite test comes first because converting infinity or NaN to an integer is undefined.
  return std::isfinite(missing) && static_cast<int32_t>(missing) >= 1;
}

bool IsPortal(const cBuildingInstance& building) {
  return building.m_kind == BK_PORTAL && dynamic_cast<const cPortal*>(building.m_type) != nullptr;
}

int32_t CheckedAttitude(cArmyInstance& army) {
  if (army.m_unitAI.m_attitude < 0 || army.m_unitAI.m_attitude > 4) army.m_unitAI.m_attitude = ubsNORMAL;
  return army.m_unitAI.m_attitude;
}

int32_t CommonAttitude() {
  // -2 means no army seen yet, and -1 that two differed. Attitudes 2, 2 give 2; attitudes 1, 2, 1
  // go 1, -1, -1. Both negative values come out as -1.
  int32_t common = -2;
  ForEachSelectedArmy([&](cArmyInstance* army) {
    // Only the local side's armies are reset: the panel never writes to another side's.
    const int32_t attitude = army->m_side == LocalSide() ? CheckedAttitude(*army) : army->m_unitAI.m_attitude;
    common = common == -2 || common == attitude ? attitude : -1;
  });
  return common < 0 ? -1 : common;
}

int32_t CommonCombatMode() {
  // Works with the same two markers as CommonAttitude, so an empty selection and a mixed one both
  // return -1.
  int32_t common = -2;
  ForEachSelectedArmy(
      [&](cArmyInstance* army) { common = common == -2 || common == army->m_attackMode ? army->m_attackMode : -1; });
  return common < 0 ? -1 : common;
}

bool SpellQualifies(int32_t spellId) {
  if (spellId < 0) return false;
  const cArmyInstance* first = FirstSelectedArmy();
  if (!first || first->m_side != LocalSide()) return false;
  SpellManager* spells = SpellManager::GetInstance();
  // The walk cannot be broken off from inside the callback, so once one army fails this flag makes
  // the remaining calls return at once.
  bool all = true;
  ForEachSelectedArmy([&](cArmyInstance* army) {
    if (!all) return;
    if (!army->m_alive || !army->m_type || army->m_type->m_spells.size() == 0 || !HasSpellEntry(*army, spellId)) {
      all = false;
      return;
    }
    const int32_t can = spells->UnitCanCastSpell(spellId, army->m_id);
    // Lack of power, range and cooldown do not disqualify an army, so the button can stay on offer
    // while the spell is briefly unusable. OnSpellClick applies the stricter test when casting.
    all = KnownToLocalSide(*army, spellId) && (can == 1 || can == kCastNoPower || can == kCastRangeOrCoolDown);
  });
  return all;
}

int32_t SelectionSpell() {
  const SpellManager* spells = SpellManager::GetInstance();
  // The order is the priority: the second name is tried only when the first does not qualify for
  // the whole selection.
  for (const char* name : {"Conceal", "SuccubiInvisibility"}) {
    const int32_t id = spells->LookupSpellIdFromName(name);
    if (SpellQualifies(id)) return id;
  }
  return -1;
}

bool PromoteEnabled() {
  bool enabled = false;
  ForEachSelectedArmy([&](cArmyInstance* army) {
    cResourceAmounts cost;
    const cArmy* type = army->ArmyType();
    // Once one army passes, the rest are skipped. Each cost is compared with the stock on its own
    // and never summed, so true promises one promotion, not one for every selected army.
    if (!enabled && type && type->m_canPromote && army->GetPromotionCost(&cost)) enabled = LocalCanAfford(cost);
  });
  return enabled;
}

// An empty selection returns true, since no object fails the test; callers that need a selection
// must check for one.
bool AllSelectedDestructible() {
  cListIterator it;
  it.Init(cListManager::LIST_SELECTION, 7, -1);
  for (const cMapObjectActiveInstance* o = it.First(); o; o = it.Next())
    if (!o->m_destructibleByOwner) return false;
  return true;
}

int32_t PendingDestroyBuilding() { return s_pendingDestroy; }

// --- clicks --------------------------------------------------------------------------------------

void OnDestroyBuildingClick(int16_t, int32_t pressed, int32_t button) {
  if (button != kLeft || !pressed) return;
  const cBuildingInstance* building = SelectedBuilding();
  if (!building || !building->m_destructibleByOwner) return;
  // Stored before the question opens, so the answer can be matched to this building even if the
  // selection changes meanwhile.
  s_pendingDestroy = building->m_id;
  Ask("[DESTROY_PROMPT_HEADER]", "[DESTROY_PROMPT_TEXT]", OnDestroyBuildingAnswer);
}

void OnDestroyBuildingAnswer(bool yes) {
  // The id is copied and cleared first, so every way out, including a no, leaves no question
  // pending.
  const int32_t pending = s_pendingDestroy;
  s_pendingDestroy = -1;
  const cBuildingInstance* building = SelectedBuilding();
  // Another selection, another owner or a building no longer destructible: nothing is asked.
  if (!yes || !building || building->m_id != pending || building->m_side != LocalSide() ||
      !building->m_destructibleByOwner)
    return;
  RequestDestroyBuilding(*building);
}

void OnDestroyArmiesClick(int16_t, int32_t pressed, int32_t button) {
  if (button != kLeft || !pressed) return;
  const int16_t side = LocalSide();
  // Armies of other sides, and those their owner may not destroy, are passed over without ending
  // the walk.
  ForEachSelectedArmy([&](cArmyInstance* army) {
    if (army->m_side == side && army->m_destructibleByOwner) army->RequestRemoval();
  });
}

void OnUpgradeClick(int16_t, int32_t pressed, int32_t button) {
  cCommandPanel* panel = Panel();
  const cBuildingInstance* building = OwnSelectedBuilding();
  if (button != kLeft || !pressed || !panel || !building) return;
  // With two or more rules the panel switches to its choice buttons, and OnUpgradeChoiceClick asks
  // the question later. Otherwise the question is asked now about the rule the panel already
  // holds.
  if (UpgradeRules(*building).size() >= 2) {
    panel->m_upgradeChoiceMode = 1;
    panel->m_refreshRequested = 1;
    return;
  }
  AskUpgrade();
}

void OnUpgradeConfirm(bool yes) {
  cCommandPanel* panel = Panel();
  // Building, type and rule are looked up afresh because the selection may have changed while the
  // question was open.
  cBuildingInstance* building = OwnSelectedBuilding();
  if (!yes || !panel || !building) return;
  const cBuilding* type = dynamic_cast<const cBuilding*>(building->m_type);
  const cUpgradeRule* rule =
      type ? type->GetUpgradeRule(LocalSide(), static_cast<int16_t>(panel->m_chosenUpgradeRule)) : nullptr;
  if (!rule) return;
  // The price is tested at the moment of confirming, as AskUpgrade does not look at the stock. A
  // shortfall shows a notice and sends no request.
  if (!LocalCanAfford(rule->cost)) {
    cNotificationPanel::AddMessage(frontend::Text("[CANT_AFFORD_UPGRADE]"), "");
    return;
  }
  RequestUpgrade(*building, rule->index);
}

void OnUpgradeChoiceClick(int16_t id, int32_t pressed, int32_t button) {
  cCommandPanel* panel = Panel();
  const cBuildingInstance* building = OwnSelectedBuilding();
  if (button != kLeft || !pressed || !panel || !building) return;
  const int position = panel->PositionOfChild(id);
  const std::vector<const cUpgradeRule*> rules = UpgradeRules(*building);
  // Choice mode ends before the position is tested, so a click beyond the last rule still brings
  // the normal buttons back.
  panel->m_upgradeChoiceMode = 0;
  panel->m_refreshRequested = 1;
  if (position >= static_cast<int>(rules.size())) return;
  // Stores the rule's own index, not its position in this list, because that index is what
  // AskUpgrade and OnUpgradeConfirm pass to GetUpgradeRule.
  panel->m_chosenUpgradeRule = rules[static_cast<size_t>(position)]->index;
  AskUpgrade();
}

void OnBackClick(int16_t, int32_t pressed, int32_t button) {
  cCommandPanel* panel = Panel();
  // Outside choice mode there is nothing to go back from, and no refresh is requested.
  if (button != kLeft || !pressed || !panel || !panel->m_upgradeChoiceMode) return;
  panel->m_upgradeChoiceMode = 0;
  panel->m_refreshRequested = 1;
}

void OnRepairClick(int16_t, int32_t pressed, int32_t button) {
  cBuildingInstance* building = OwnSelectedBuilding();
  if (button != kLeft || !pressed || !building) return;
  if (!building->m_complete || !building->m_repairable || !IsDamaged(*building)) return;
  // The same button starts and stops the work: a building under repair is sent 0, an idle one 1.
  RequestRepair(*building, building->m_repairing ? 0 : 1);
  if (cCommandPanel* panel = Panel()) {
    panel->m_refreshRequested = 1;
    panel->m_upgradeChoiceMode = 0;
    // The tooltip is rebuilt by hand, as in AfterPromotion, since the click changes what the
    // button offers.
    if (const cFloatingButton* repair = panel->GetButtonFor(CMD_REPAIR)) {
      HideTooltip();
      OnRepairHover(repair->m_id, 1);
    }
  }
}

void OnPromoteClick(int16_t, int32_t pressed, int32_t) {
  if (!pressed) return;
  const cGameSettings* settings = cGameSettings::GetInstance();
  // The box is skipped when the setting is 0 or fewer than two objects are selected. Without a
  // settings object only the count decides.
  if ((settings && settings->m_show_promotebox == 0) || SelectedCount() < 2) {
    ForEachSelectedArmy([](cArmyInstance* army) { army->Promote(0); });
    PlayLevelUp();
    AfterPromotion();
    return;
  }
  // The box gets PromoteSelected as its callback, so nothing is promoted until it is confirmed.
  if (cPromoteBoxMenu* box = cPromoteBoxMenu::GetInstance()) box->Open(PromoteSelected);
}

void PromoteSelected(int32_t confirmed) {
  if (!confirmed) return;
  const int16_t side = LocalSide();
  int promoted = 0;
  ForEachSelectedArmy([&](cArmyInstance* army) {
    // Only successful promotions are counted; if every army fails, there is neither a sound nor a
    // panel refresh.
    if (army->m_side == side && army->Promote(0)) ++promoted;
  });
  if (promoted == 0) return;
  PlayLevelUp();
  AfterPromotion();
}

void OnAttitudeClick(int16_t, int32_t pressed, int32_t button) {
  cCommandPanel* panel = Panel();
  if (button != kLeft || !pressed || !panel) return;
  const int16_t side = LocalSide();
  // Taken once before the loop, which changes the very attitudes it is read from. A shared 1
  // becomes 2, a shared 3 wraps to 0, and a mixed selection reads -1 and so starts at 0.
  const int32_t attitude = (CommonAttitude() + 1) % kAttitudes;
  ForEachSelectedArmy([&](cArmyInstance* army) {
    if (army->m_side != side) return;
    army->m_unitAI.m_attitude = attitude;
    army->m_unitAI.SetThinkDelay(kThinkDelay);
    // A standing move or guard order gives way to the new attitude once it is done.
    cOrder* front = army->m_orders.Front();
    if (front && (front->m_type == 0 || front->m_type == 1) && !front->m_oneShot && !army->m_orders.m_repeat)
      front->m_oneShot = 1;
  });
  panel->LayoutAttitudeButton();
}

void OnProtectClick(int16_t, int32_t, int32_t) { SetClickMode(INPUT_PROTECT_TARGET); }

void OnStopClick(int16_t, int32_t, int32_t) {
  const int16_t side = LocalSide();
  ForEachSelectedArmy([&](cArmyInstance* army) {
    if (army->m_side != side) return;
    army->SetAction(ACTION_IDLE, army->m_gridPos.x, army->m_gridPos.y, nullptr);
    // The queue must be cleared before the new order is added, or that order would be wiped too.
    // The new order targets the army's own cell, so it holds its ground.
    army->m_orders.Clear();
    army->QueueMoveOrder(army->m_gridPos.x, army->m_gridPos.y, 1, false, true);
  });
}

void OnArmyRallyClick(int16_t, int32_t pressed, int32_t button) {
  // Both the left and the middle button set the rally mode; other buttons do nothing.
  if (pressed && (button == kLeft || button == kMiddle)) SetClickMode(INPUT_ARMY_RALLY);
}

void OnBuildingRallyClick(int16_t, int32_t pressed, int32_t button) {
  if (pressed && (button == kLeft || button == kMiddle)) SetClickMode(INPUT_BUILDING_RALLY);
}

void OnCombatModeClick(int16_t, int32_t pressed, int32_t button) {
  cCommandPanel* panel = Panel();
  if (button != kLeft || !pressed || !panel) return;
  const int16_t side = LocalSide();
  // Worked out before the loop overwrites the modes: a shared 2 wraps to 0, and differing modes
  // read as -1, which also gives 0. All own armies thus end up in the same mode.
  const int32_t mode = (CommonCombatMode() + 1) % kCombatModes;
  ForEachSelectedArmy([&](cArmyInstance* army) {
    if (army->m_side == side) army->m_attackMode = mode;
  });
  panel->LayoutCombatModeButton();
}

void OnDemonstoneClick(int16_t, int32_t pressed, int32_t button) {
  if (button == kLeft && pressed) OpenDemonstoneScreen();
}

void OnDiplomacyClick(int16_t, int32_t pressed, int32_t) {
  const cBuildingInstance* building = SelectedBuilding();
  if (!pressed || !building) return;
  cDiplomacyMenu* screen = cDiplomacyMenu::GetInstance();
  if (!screen) return;
  screen->SetMode(cDiplomacyMenu::kAmbassadors);
  // The site is passed as an id, and both settings are made before the screen is opened again.
  screen->SetSite(building->m_id);
  ToggleScreen(screen);
}

void OnEspionageClick(int16_t, int32_t pressed, int32_t) {
  if (!pressed) return;
  cDiplomacyMenu* screen = cDiplomacyMenu::GetInstance();
  if (!screen) return;
  // Race 0 gets the spies and any other race the succubi.
  screen->SetMode(LocalRace() == 0 ? cDiplomacyMenu::kSpies : cDiplomacyMenu::kSuccubi);
  ToggleScreen(screen);
}

void OnSpellClick(int16_t, int32_t pressed, int32_t button) {
  cCommandPanel* panel = Panel();
  const cArmyInstance* first = FirstSelectedArmy();
  // The first selected army must belong to the local side, as SpellQualifies also demands, or the
  // whole click is ignored.
  if (button != kLeft || !pressed || !panel || !first || first->m_side != LocalSide()) return;
  const int32_t spellId = panel->m_spellId;
  SpellManager* spells = SpellManager::GetInstance();
  ForEachSelectedArmy([&](cArmyInstance* army) {
    // Each army is judged alone and casts at its own cell: with five selected and two cooling
    // down, the other three still cast.
    if (army->m_alive && KnownToLocalSide(*army, spellId) && spells->UnitCanCastSpell(spellId, army->m_id) == 1)
      spells->CastSpell(spellId, army->m_id, army->m_gridPos.Packed());
  });
}

}  // namespace command
