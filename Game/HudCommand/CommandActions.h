// What the command panel's buttons do, and the questions about the selection that the panel's
// layouts, the actions and the tooltips share. Every click and hover callback runs on the main
// thread inside the HUD manager's mouse pass or the input handler's keys.
#pragma once

#include <cstdint>
#include <vector>

#include "Game/Armies/SelectedArmies.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scenario/GameMode.h"

class cBuildingInstance;
class cMapObjectActiveInstance;
class cResourceAmounts;
struct cUpgradeRule;

namespace command {

using ::FirstSelectedArmy;
using ::ForEachSelectedArmy;
using ::LocalSide;
// The local side's race in the scenario: 0 mortal, 1 demon.
int32_t LocalRace();
// Whether the game statistics count the local side as demon (the resource names and icons).
bool LocalIsDemon();
// Whether the local side's stock covers the cost.
bool LocalCanAfford(const cResourceAmounts& cost);

// The HUD's click, at the middle of the screen.
void PlayClick();
// The living building of that id; null for an id outside the table or another kind of object.
cBuildingInstance* LiveBuilding(int32_t id);
// The map's selected building, when it names a living building.
cBuildingInstance* SelectedBuilding();
// The selected object when it is a building of the local side.
cBuildingInstance* OwnSelectedBuilding();
int SelectedCount();

// The building's upgrade rules for the local side, in list order.
std::vector<const cUpgradeRule*> UpgradeRules(const cBuildingInstance& building);
// The building's may-upgrade flag and the side's permissions for these rules.
bool UpgradeAllowed(const cBuildingInstance& building, const std::vector<const cUpgradeRule*>& rules);
// The building lacks at least one whole point of life.
bool IsDamaged(const cBuildingInstance& building);
bool IsPortal(const cBuildingInstance& building);
// The army's attitude read as the panel reads it: outside 0..4 it is reset to 0 first.
int32_t CheckedAttitude(cArmyInstance& army);
// The shared attitude and combat mode of the selected armies; -1 when they differ or none.
int32_t CommonAttitude();
int32_t CommonCombatMode();
// The spell that slot 6 offers the whole selection ("Conceal" first, then
// "SuccubiInvisibility"); -1 when neither qualifies.
int32_t SelectionSpell();
// Whether the spell qualifies for the whole selection, as slot 6 asks.
bool SpellQualifies(int32_t spellId);
// At least one selected army can be promoted now at the local side's expense.
bool PromoteEnabled();
// Every selected object is destructible by its owner.
bool AllSelectedDestructible();

// --- click callbacks (child index, pressed, mouse button) --------------------------------------
void OnDestroyBuildingClick(int16_t id, int32_t pressed, int32_t button);
void OnDestroyBuildingAnswer(bool yes);
void OnDestroyArmiesClick(int16_t id, int32_t pressed, int32_t button);
void OnUpgradeClick(int16_t id, int32_t pressed, int32_t button);
void OnUpgradeConfirm(bool yes);
void OnUpgradeChoiceClick(int16_t id, int32_t pressed, int32_t button);
void OnBackClick(int16_t id, int32_t pressed, int32_t button);
void OnRepairClick(int16_t id, int32_t pressed, int32_t button);
void OnPromoteClick(int16_t id, int32_t pressed, int32_t button);
void PromoteSelected(int32_t confirmed);
void OnAttitudeClick(int16_t id, int32_t pressed, int32_t button);
void OnProtectClick(int16_t id, int32_t pressed, int32_t button);
void OnStopClick(int16_t id, int32_t pressed, int32_t button);
void OnArmyRallyClick(int16_t id, int32_t pressed, int32_t button);
void OnBuildingRallyClick(int16_t id, int32_t pressed, int32_t button);
void OnCombatModeClick(int16_t id, int32_t pressed, int32_t button);
void OnDemonstoneClick(int16_t id, int32_t pressed, int32_t button);
void OnDiplomacyClick(int16_t id, int32_t pressed, int32_t button);
void OnEspionageClick(int16_t id, int32_t pressed, int32_t button);
void OnSpellClick(int16_t id, int32_t pressed, int32_t button);

// The building the open destroy question is about; -1 when none.
int32_t PendingDestroyBuilding();

}  // namespace command
