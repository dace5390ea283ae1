// The handlers of the combat messages: attacks, damage, knockdowns and the boss fight. (The
// captures and the enlisting of camps are handled beside their buildings in Game/Objects/.)
#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Rules/cCombat.h"
#include "Game/Scenario/GameMode.h"

// Not built yet: attacks over the network.
void HandleNetMessage(int16_t, uint32_t, const cAttackMessage&) {}

// The host's resolved hit; the host applied it when it resolved it.
void HandleNetMessage(int16_t, uint32_t, const cDamageMessage& message) {
  if (cGameMode::Get().IsHost()) return;
  const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  DP8Machine& machine = cNetContext::GetCurrent()->Machine();
  InstanceId attacker = message.attacker;
  if (!message.chest && !table->GetObject(attacker)) {
    machine.Log("OUTOFSYNC: Got damage message for non existant attacker(%d)!", attacker);
    attacker = kNoInstance;
  }
  if (!table->GetObject(message.victim)) return;
  machine.Log(
      message.chest ? "Client got Chest Damage: %4d -> %4d (damage %3d)" : "Client got Damage: %4d -> %4d (damage %3d)",
      attacker, message.victim, message.damage);
  cCombat::GetInstance()->ApplyDamage(attacker, message.victim, message.damage);
}

// Not built yet: knockdowns over the network.
void HandleNetMessage(int16_t, uint32_t, const cKnockdownMessage&) {}
// Not built yet: the boss fight's notices.
void HandleNetMessage(int16_t, uint32_t, const cBossAttackedMessage&) {}
// Not built yet: the boss fight's notices.
void HandleNetMessage(int16_t, uint32_t, const cBossHealthMessage&) {}
// Not built yet: the boss fight's points and death.
void HandleNetMessage(int16_t, uint32_t, const cBossKilledMessage&) {}
