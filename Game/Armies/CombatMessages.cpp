// The handlers of the combat messages: attacks, damage, knockdowns and the boss fight, and the
// checks of every combat message (the captures and the enlisting of camps are handled beside
// their buildings in Game/Objects/, but checked here with the rest of the family).
#include <cmath>
#include <string>

#include "Game/Multiplayer/cHostOutbox.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/GameData/cObjectTypeStats.h"
#include "Game/Map/cUtility.h"
#include "Game/Multiplayer/NetChecks.h"
#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Multiplayer/NetRefusals.h"
#include "Game/Multiplayer/SendToAll.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/Objects/NoticeText.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cVillageInstance.h"
#include "Game/Rules/cCombat.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"

namespace {

using netcheck::NetLog;

// A computer side (or the neutral one) is named by its number, a player's by the player's name.
bool IsComputerSide(int32_t side) {
  const cGameSide* record =
      side >= 0 && side <= 7 ? cGameScenarioData::SideInGame(static_cast<int16_t>(side)) : nullptr;
  return !record || record->m_controller == cSide::kComputer;
}

std::string PlayerNameOf(int32_t side) {
  const cGameSide* record = cGameScenarioData::SideInGame(static_cast<int16_t>(side));
  if (!record) return std::string();
  const cMultiplayerManager* session = cMultiplayerManager::GetInstance();
  const char* name = session && record->m_playerId != -1
                         ? session->GetPlayerNameById(static_cast<uint32_t>(record->m_playerId))
                         : nullptr;
  return name && name[0] ? std::string(name) : std::string(record->m_name.GetText());
}

// The boss notice of the side: "[AI_...]" with the side's number from 1, "[PLAYER_...]" with the
// player's name, each filled without ever reading the text as a format.
void PostBossNotice(int32_t side, const char* what, int32_t percent = 0) {
  const bool computer = IsComputerSide(side);
  const std::string tag = std::string(computer ? "[AI_" : "[PLAYER_") + what + "]";
  const std::string name = computer ? std::string() : PlayerNameOf(side);
  const FormatValue who = computer ? FormatValue(side + 1) : FormatValue(name);
  // A text without a second place leaves the percent unused.
  PostNotice(FormatText(NoticeTagText(tag.c_str()), {who, percent}).c_str(), nullptr);
}

// A swing of an attacker this machine does not control, dated from its start on the attacker's
// machine. The swing before it ends as it stood there when this one took its place, and this one
// strikes at once when its own moment has passed. A held swing's victim may have died here already, by a word of
// its death that came as early as the swing: the swing still plays, as it did there.
void BeginReceivedSwing(const cAttackMessage& message) {
  cMapObjectActiveInstance* attacker = netcheck::Living(message.attacker);
  cMapObjectActiveInstance* victim = cActiveObjectInstanceManager::Find(message.victim);
  if (!attacker || !victim || attacker->IsLocallyControlled()) return;
  const int32_t now = cArmyInstance::Now();
  auto swinging = [attacker] {
    return attacker->m_animAction == ACTION_ATTACK && attacker->GetAction().action == ACTION_ATTACK;
  };
  if (attacker->m_animAction == ACTION_ATTACK) attacker->SettleSwingAt(message.time);
  attacker->SetCurrentAttack(message.attack);
  attacker->SetAction(ACTION_ATTACK, -1, -1, victim);
  attacker->StartAttackAnimation(
      cUtility::GetDirection(attacker->m_gridPos.x, attacker->m_gridPos.y, victim->m_gridPos.x, victim->m_gridPos.y),
      message.time);
  if (swinging()) attacker->AttackUpdate(now);
}

// The host's hit, dated when the host dealt it. The striker is named as the host named it, also
// when it is gone (a missile's bowman that fell while it flew): the victim's scripts and its
// answer to the hit see the same id on every machine.
void ApplyReceivedDamage(const cDamageMessage& message) {
  const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  DP8Machine& machine = cNetContext::GetCurrent()->Machine();
  if (!message.chest && message.attacker != kNoInstance && !table->GetObject(message.attacker))
    machine.Log("OUTOFSYNC: Got damage message for non existant attacker(%d)!", message.attacker);
  if (!table->GetObject(message.victim)) return;
  // Every hit of a game passes here: the line only where machines exchange them.
  if (cGameMode::Get().IsMultiplayer())
    machine.Log(message.chest ? "Got Chest Damage: %4d -> %4d (damage %3d)" : "Got Damage: %4d -> %4d (damage %3d)",
                message.attacker, message.victim, message.damage);
  cCombat::GetInstance()->ApplyDamage(message.attacker, message.victim, message.damage, message.time,
                                      message.regrown != 0, message.life);
}

}  // namespace

// An attack begun on the machine that controls the attacker: the host relays a client's to
// everyone, and every other machine starts the same attack.
void HandleNetMessage(int16_t, uint32_t sender, const cAttackMessage& message) {
  if (cGameMode::Get().IsSessionEnded()) {
    NetLog("Game Ended, still receive army attack messages, can ignored!!");
    return;
  }
  cMapObjectActiveInstance* attacker = netcheck::Living(message.attacker);
  if (!attacker) {
    if (message.chest)
      NetLog("An attack message of a chest is received when the chest has been already removed!!");
    else if (message.diplomatic)
      NetLog("An attack message of a diplomatic unit is received when the unit has been already removed");
    else
      NetLog("OUTOFSYNC: Got Attack message for non existant attacker(%d)!", message.attacker);
    return;
  }
  // A victim that died here still takes the swing: its word of death had not reached the
  // attacker's machine when the attacker swung there, and the swing plays on every machine.
  cMapObjectActiveInstance* victim = cActiveObjectInstanceManager::Find(message.victim);
  if (!victim) {
    NetLog("OUTOFSYNC: Got Attack message for non existant victim(%d)!", message.victim);
    return;
  }
  if (attacker->IsLocallyControlled()) {
    NetLog("Got Attack for my unit: %4d -> %4d (attack %2d)", message.attacker, message.victim, message.attack);
    return;
  }
  // The host passes a client's swing on to the others.
  if (cHostOutbox::Level().Tell(330, message))
    NetLog("Server     got Attack: %4d -> %4d (attack %2d)", message.attacker, message.victim, message.attack);
  else
    NetLog("Client got Attack message: %4d -> %4d (attack %d)", message.attacker, message.victim, message.attack);
  // A swing begun ahead of this machine's clock waits for it: begun now, it would take the place
  // of the swing before it ahead of that one's strike.
  if (message.time > cArmyInstance::Now() &&
      cNetContext::GetCurrent()->HoldRecord<cAttackMessage, &BeginReceivedSwing>(message, sender))
    return;
  BeginReceivedSwing(message);
}

// The host's resolved hit, dealt here as on every machine. A hit dealt ahead of this machine's
// clock waits for it: dealt now, the victim would lose life before the host's did.
void HandleNetMessage(int16_t, uint32_t sender, const cDamageMessage& message) {
  if (message.time > cArmyInstance::Now() &&
      cNetContext::GetCurrent()->HoldRecord<cDamageMessage, &ApplyReceivedDamage>(message, sender))
    return;
  ApplyReceivedDamage(message);
}

namespace {

void ThrowReceived(const cKnockdownMessage& message) {
  cMapObjectActiveInstance* victim = netcheck::Living(message.victim);
  if (!victim) {
    NetLog("OUTOFSYNC: Got damage message for non existant victim(%d)!", message.victim);
    return;
  }
  NetLog("Got Knockdown: %4d -> %4d (knock down level %3d, velocity %f,%f,%f)", message.victim, message.attacker,
         message.level, static_cast<double>(message.velocity[0]), static_cast<double>(message.velocity[1]),
         static_cast<double>(message.velocity[2]));
  victim->Throw(message.level, message.velocity);
}

}  // namespace

// The host's knock-back of an army, thrown here as on every machine. On a client, taken while the
// hit that brought it (or any word of the host's before it) still waits for the clock, it would
// cut a swing whose strike the host played before the hit: it waits behind them, and the frame
// that reaches their time plays the strike first.
void HandleNetMessage(int16_t, uint32_t sender, const cKnockdownMessage& message) {
  cNetContext::RunInTurn<cKnockdownMessage, &ThrowReceived>(netcheck::HostToClient(sender), sender, message);
}

void HandleNetMessage(int16_t, uint32_t, const cBossAttackedMessage& message) {
  PostBossNotice(message.side, "ATTACK_DIABLO");
}

void HandleNetMessage(int16_t, uint32_t, const cBossHealthMessage& message) {
  if (message.percent == 0)
    PostBossNotice(message.side, "KILLED_DIABLO");
  else
    PostBossNotice(message.side, "DIABLO_HP_PERCENTAGE", message.percent);
}

// The side that brought the boss down wins its mark; the boss dies by its killer's hand.
void HandleNetMessage(int16_t, uint32_t, const cBossKilledMessage& message) {
  cArmyInstance* boss = netcheck::LivingArmy(message.boss);
  if (!boss) return;
  if (cGameSide* killerSide = cGameScenarioData::SideInGame(static_cast<int16_t>(message.side))) {
    killerSide->m_bossKilled = 1;
    boss->m_stats.m_sideLife[message.side] = 0.0f;
  }
  if (cArmyInstance* killer = netcheck::LivingArmy(message.killer)) boss->ActualDie(killer, cArmyInstance::Now());
}

// --- the checks ---------------------------------------------------------------------------------

namespace {

const char* ObjectIdRefusal(int32_t id, const char* outOfRange) { return IsValidInstanceId(id) ? nullptr : outOfRange; }

bool IsFlag(uint8_t v) { return v <= 1; }

// The boss notices name a side (8 the neutral one) and a living boss-class army.
const char* BossRefusal(int32_t side, int32_t boss) {
  if (!netcheck::IsSide(side)) return "the side is out of range";
  const cArmyInstance* army = netcheck::LivingArmy(boss);
  if (!army || (army->m_stats.m_class & 0xFF) != CLASS_DIABLO) return "the boss is no living boss";
  return nullptr;
}

}  // namespace

const char* RefuseNetMessage(int16_t, uint32_t sender, const cAttackMessage& m) {
  if (const char* why = ObjectIdRefusal(m.attacker, "the attacker's id is out of range")) return why;
  if (const char* why = ObjectIdRefusal(m.victim, "the victim's id is out of range")) return why;
  if (!IsFlag(m.chest) || !IsFlag(m.diplomatic)) return "a flag is neither on nor off";
  if (!netcheck::WithinPeersClock(m.time)) return "the swing is dated past any peer's clock";
  const cMapObjectActiveInstance* attacker = netcheck::Living(m.attacker);
  if (!attacker) return nullptr;
  if ((attacker->m_activeKind == KIND_CHEST) != (m.chest == 1)) return "the chest flag belies the attacker";
  if (!attacker->m_type || m.attack >= attacker->m_type->m_attacks.attacks.size())
    return "the attacker has no such attack";
  return netcheck::SpeaksForObject(sender, *attacker) ? nullptr : "the attacker is not the sender's";
}

const char* RefuseNetMessage(int16_t, uint32_t, const cDamageMessage& m) {
  if (const char* why = ObjectIdRefusal(m.victim, "the victim's id is out of range")) return why;
  if (!netcheck::IsIdOrNone(m.attacker)) return "the attacker's id is out of range";
  if (m.time < 0) return "the hit carries no game time";
  if (!netcheck::WithinPeersClock(m.time)) return "the hit is dated past any peer's clock";
  if (!IsFlag(m.regrown)) return "the regrowth flag is neither on nor off";
  if (!(m.life >= 0.0f && std::isfinite(m.life)) && m.life != -1.0f) return "the victim's life is no life";
  // The amount is the host's own word, whatever its sign.
  return IsFlag(m.chest) ? nullptr : "the chest flag is neither on nor off";
}

const char* RefuseNetMessage(int16_t, uint32_t sender, const cCaptureMessage& m) {
  if (const char* why = ObjectIdRefusal(m.building, "the building's id is out of range")) return why;
  if (m.capturer != 0 && !netcheck::IsIdOrNone(m.capturer)) return "the capturer's id is out of range";
  if (!netcheck::IsSide(m.side)) return "the side is out of range";
  if (m.time < 0) return "the capture carries no game time";
  if (!netcheck::WithinPeersClock(m.time)) return "the capture is dated past any peer's clock";
  if (!IsFlag(m.regrown)) return "the regrowth flag is neither on nor off";
  return netcheck::SpeaksFor(sender, m.side) ? nullptr : "the side is not the sender's";
}

const char* RefuseNetMessage(int16_t, uint32_t sender, const cEnlistCampRequestMessage& m) {
  if (const char* why = ObjectIdRefusal(m.village, "the village's id is out of range")) return why;
  const int16_t side = static_cast<int16_t>(m.side);
  if (!netcheck::IsPlayerSide(side)) return "the side is out of range";
  return netcheck::SpeaksFor(sender, side) ? nullptr : "the side is not the sender's";
}

const char* RefuseNetMessage(int16_t, uint32_t, const cEnlistCampMessage& m) {
  if (const char* why = ObjectIdRefusal(m.village, "the village's id is out of range")) return why;
  if (!netcheck::IsPlayerSide(m.side)) return "the side is out of range";
  return m.mode == 1 || m.mode == 2 ? nullptr : "the mode is unknown";
}

const char* RefuseNetMessage(int16_t, uint32_t, const cKnockdownMessage& m) {
  if (const char* why = ObjectIdRefusal(m.victim, "the victim's id is out of range")) return why;
  if (!netcheck::IsIdOrNone(m.attacker)) return "the attacker's id is out of range";
  for (float v : m.velocity)
    if (!std::isfinite(v)) return "the velocity is not a number";
  return m.level >= 0 ? nullptr : "the level is below 0";
}

const char* RefuseNetMessage(int16_t, uint32_t, const cBossAttackedMessage& m) { return BossRefusal(m.side, m.boss); }

const char* RefuseNetMessage(int16_t, uint32_t, const cBossHealthMessage& m) {
  if (const char* why = BossRefusal(m.side, m.boss)) return why;
  return m.percent == 0 || m.percent == 25 || m.percent == 50 || m.percent == 75 ? nullptr : "the percent is no mark";
}

const char* RefuseNetMessage(int16_t, uint32_t, const cBossKilledMessage& m) {
  if (const char* why = BossRefusal(m.side, m.boss)) return why;
  return netcheck::IsIdOrNone(m.killer) ? nullptr : "the killer's id is out of range";
}
