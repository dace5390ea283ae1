#include "Game/Objects/ActiveObjectNeeds.h"

#include "Game/Objects/cMapObjectActiveInstance.h"
#include "Game/VQRMain/NeedsTrace.h"

ActiveObjectNeeds g_ActiveObjectNeeds;

// The selection manager will keep the flag that scripts set.
bool SelectionChangesAllowed() {
  return g_ActiveObjectNeeds.selectionAllowed ? g_ActiveObjectNeeds.selectionAllowed() : true;
}

// The game sound player will choose and play the variant.
int32_t PlayArmySelectSound(cMapObjectActiveInstance* army, bool onMap, int32_t lastVariant) {
  if (g_ActiveObjectNeeds.selectSound) return g_ActiveObjectNeeds.selectSound(army, onMap, lastVariant);
  needs_call("PlayArmySelectSound %d %d %d", army ? army->m_id : -1, onMap ? 1 : 0, lastVariant);
  return -1;
}

// The HUD's panels will refresh.
void RefreshSelectionPanels() {
  if (g_ActiveObjectNeeds.refreshPanels) return g_ActiveObjectNeeds.refreshPanels();
  needs_call("RefreshSelectionPanels");
}
void ShowDiplomacyBuilding(cMapObjectActiveInstance* building) {
  if (g_ActiveObjectNeeds.showDiplomacy) return g_ActiveObjectNeeds.showDiplomacy(building);
  needs_call("cDiplomacyPanel::ShowBuilding %d", building ? building->m_id : -1);
}
void AddDamageNumber(cMapObjectActiveInstance* object, int16_t amount, float) {
  if (g_ActiveObjectNeeds.damageNumber) return g_ActiveObjectNeeds.damageNumber(object, amount);
  needs_call("cDamageDisplayManager::AddDamageNumber %d %d", object ? object->m_id : -1, amount);
}

// The multiplayer game will send these to all players and deliver them locally.
void SendBossNotice(int16_t messageId, int32_t side, int32_t bossId, int32_t value) {
  if (g_ActiveObjectNeeds.bossNotice) return g_ActiveObjectNeeds.bossNotice(messageId, side, bossId, value);
  needs_call("SendBossNotice %d %d %d %d", messageId, side, bossId, value);
}
void SendAttack(int32_t attackerId, int32_t targetId, uint8_t attackIndex, uint8_t isChest, uint8_t isClass3) {
  if (g_ActiveObjectNeeds.attack) return g_ActiveObjectNeeds.attack(attackerId, targetId, attackIndex);
  needs_call("SendAttack %d %d %d %d %d", attackerId, targetId, attackIndex, isChest, isClass3);
}

// The effects will scale the statistics; until they exist none acts.
bool GetEffectModifiers(int32_t instanceId, int32_t stat, float* multiply, float* add) {
  if (g_ActiveObjectNeeds.effectModifiers) return g_ActiveObjectNeeds.effectModifiers(instanceId, stat, multiply, add);
  *multiply = 1.0f;
  *add = 0.0f;
  return false;
}

// The Lua engine will run the function.
void CallScriptFunction(const char* name) {
  if (g_ActiveObjectNeeds.callFunction) return g_ActiveObjectNeeds.callFunction(name);
  needs_call("ScriptingEngine::CallFunction %s", name ? name : "");
}

// The computer players will keep the count.
void CountStoneDrainer(int16_t side, cMapObjectActiveInstance* object, bool gained) {
  needs_call("cAIPlayer::CountStoneDrainer %d %d %d", side, object ? object->m_id : -1, gained ? 1 : 0);
}

// The demon stones will decide.
bool DemonStoneRefuses(cMapObjectActiveInstance* stone, cMapObjectActiveInstance* attacker) {
  if (g_ActiveObjectNeeds.demonStoneRefuses) return g_ActiveObjectNeeds.demonStoneRefuses(stone, attacker);
  return false;
}

// The side economy will sum its resource modifications' per-event values.
void GetSideEventFactors(int16_t, int32_t, float* factor, float* bonus) {
  *factor = 1.0f;
  *bonus = 0.0f;
}

// The game's particle renderer will start the script and aim it.
void StartParticleScript(const char* name, const float position[3], const float toward[3]) {
  if (g_ActiveObjectNeeds.particleScript) return g_ActiveObjectNeeds.particleScript(name, position, toward);
  needs_call("cParticleRenderer::StartScript %s %g %g %g toward %g %g %g", name ? name : "", position[0], position[1],
             position[2], toward[0], toward[1], toward[2]);
}
