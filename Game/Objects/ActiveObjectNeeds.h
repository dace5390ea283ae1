// What the active objects' selection, actions, attacks and damage take from parts of the game
// that are not built yet, under their owners' names where the owners name them. The bodies in
// ActiveObjectNeeds.cpp are minimal stand-ins that note their call (needs_call) and report that
// nothing happened where a result is asked. Each owner replaces its part:
//   the selection manager's flag that allows selection changes (cSelectionManager);
//   the game sound player's army selection and order sounds;
//   the HUD: the selections and command panels' refresh flags, the diplomacy panel's hovered
//   city or village (cDiplomacyPanel::ShowBuilding), the damage numbers
//   (cDamageDisplayManager::AddDamageNumber);
//   the multiplayer messages 330 (attack) and 336 to 338 (boss notices);
//   the effects that scale an object's statistics (EffectManager);
//   the Lua engine's calls without arguments (ScriptingEngine::CallFunction);
//   the computer players' count of stone drainers (cAIPlayer::CountStoneDrainer);
//   the demon stones' choice of attackers (cDemonStoneInstance);
//   the side economy's per-event factors (GetSideEventFactors);
//   the game's particle renderer that sprays the blood scripts (cParticleRenderer::StartScript,
//   cParticleSystem::SetDirection).
// Tests play a missing owner's part through g_ActiveObjectNeeds.
#pragma once

#include <cstdint>

#include "Game/Map/GridPos.h"

class cMapObjectActiveInstance;

// True while the player may change the selection; the selection manager allows it until told
// otherwise.
bool SelectionChangesAllowed();
// Plays an army's selection sound (on the map) or order sound (garrisoned), another variant
// than the last; gives the variant played, -1 when none was.
int32_t PlayArmySelectSound(cMapObjectActiveInstance* army, bool onMap, int32_t lastVariant);
void RefreshSelectionPanels();
// Null clears the panel.
void ShowDiplomacyBuilding(cMapObjectActiveInstance* building);
void AddDamageNumber(cMapObjectActiveInstance* object, int16_t amount, float duration);
// 336: (side, boss); 337: (side, boss, percent); 338: (side, boss, attacker).
void SendBossNotice(int16_t messageId, int32_t side, int32_t bossId, int32_t value);
void SendAttack(int32_t attackerId, int32_t targetId, uint8_t attackIndex, uint8_t isChest, uint8_t isClass3);
// The effect multiplier and addition on one statistic; false (and 1, 0) while no effect acts.
bool GetEffectModifiers(int32_t instanceId, int32_t stat, float* multiply, float* add);
void CallScriptFunction(const char* name);
void CountStoneDrainer(int16_t side, cMapObjectActiveInstance* object, bool gained);
// A demon stone that does not accept this attacker (cDemonStoneInstance); none refuses until the
// demon stones exist.
bool DemonStoneRefuses(cMapObjectActiveInstance* stone, cMapObjectActiveInstance* attacker);
// The side economy's per-event factor and bonus of a resource (cResourceAmounts index), which
// resource modifications change; 1 and 0 until the economy folds them.
void GetSideEventFactors(int16_t side, int32_t resource, float* factor, float* bonus);

// Starts the game particle script of that name at the position, sprayed toward the point.
void StartParticleScript(const char* name, const float position[3], const float toward[3]);

struct ActiveObjectNeeds {
  bool (*selectionAllowed)() = nullptr;
  int32_t (*selectSound)(cMapObjectActiveInstance* army, bool onMap, int32_t lastVariant) = nullptr;
  void (*refreshPanels)() = nullptr;
  void (*showDiplomacy)(cMapObjectActiveInstance* building) = nullptr;
  void (*damageNumber)(cMapObjectActiveInstance* object, int16_t amount) = nullptr;
  void (*bossNotice)(int16_t messageId, int32_t side, int32_t bossId, int32_t value) = nullptr;
  void (*attack)(int32_t attackerId, int32_t targetId, uint8_t attackIndex) = nullptr;
  bool (*effectModifiers)(int32_t instanceId, int32_t stat, float* multiply, float* add) = nullptr;
  void (*callFunction)(const char* name) = nullptr;
  bool (*demonStoneRefuses)(cMapObjectActiveInstance* stone, cMapObjectActiveInstance* attacker) = nullptr;
  void (*particleScript)(const char* name, const float position[3], const float toward[3]) = nullptr;
};
extern ActiveObjectNeeds g_ActiveObjectNeeds;
