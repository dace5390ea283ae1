/*
 * Turns plain arguments from the instance table and its objects into numbered network messages,
 * and tests some of the messages that arrive. Each sender fills a message struct and picks a route
 * by who has the say: Tell passes on what the host has already done, Decide lets each machine, the
 * host included, carry it out through the handler, and AskHost carries a client's request. The
 * RefuseNetMessage overloads at the end answer null for an acceptable message, else the reason for
 * dropping it. They change no game state.
 */
#include "Game/Objects/ObjectsMessages.h"

#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Multiplayer/NetChecks.h"
#include "Game/Multiplayer/NetMessages.h"
#include "Game/Multiplayer/NetRefusals.h"
#include "Game/Multiplayer/cHostOutbox.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/GameData/SpellManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/GameMode.h"

namespace {

// The side and boss every boss notice starts with.
template <class Message>
Message BossMessage(int32_t side, int32_t boss) {
  // Works for any message type with side and boss fields; the caller fills in whatever else its
  // notice carries.
  Message m;
  m.side = side;
  m.boss = boss;
  return m;
}

}  // namespace

void ObjectsMessages::SendArmyCreated(InstanceId id, int16_t typeId, int16_t side, GridPos cell) {
  cCreateArmyMessage m;
  m.army = id;
  m.type = typeId;
  m.side = side;
  m.cell.x = cell.x;
  m.cell.y = cell.y;
  // The word of the machine that made the army: a client's recruit is made where it was trained.
  SendToAll(310, m);
}

void ObjectsMessages::GetControlPointScores(int32_t scores[8]) {
  const cGameScenarioData* data = cGameScenarioData::InGame();
  for (int16_t s = 0; s < 8; ++s) {
    // Without scenario data each side is null, so all eight entries still get written, as 0.
    const cGameSide* side = data ? data->GetGameSide(s) : nullptr;
    scores[s] = side ? side->m_victoryPoints : 0;
  }
}

void ObjectsMessages::SendControlPointScores(const int32_t scores[8], uint8_t anyNonzero) {
  // Nobody has points: there is nothing for the others to learn.
  if (!anyNonzero) return;
  cSidePointsMessage m;
  for (int s = 0; s < 8; ++s) m.points[s] = scores[s];
  // The receiver's check refuses a flag above 1, so this has to be 0 or 1 and not a count of
  // scoring sides.
  m.any = anyNonzero;
  cHostOutbox::Level().Tell(450, m);
}

void ObjectsMessages::SendAttack(int32_t attackerId, int32_t targetId, uint8_t attackIndex, uint8_t isChest,
                                 uint8_t isClass3, int32_t began) {
  cMultiplayerManager* session = cMultiplayerManager::GetInstance();
  // Outside a multiplayer game, or before a session exists, nothing is sent or logged, so no
  // attack comes back through the message path either.
  if (!cGameMode::Get().IsMultiplayer() || !session) return;
  cAttackMessage m;
  m.attacker = attackerId;
  m.victim = targetId;
  m.attack = attackIndex;
  m.chest = isChest;
  m.diplomatic = isClass3;
  // This is the start of the attack as the caller gives it, not the moment of sending.
  m.time = began;
  cNetContext::GetCurrent()->Machine().Log("Sending Attack: %4d -> %4d (attack %2d)", attackerId, targetId,
                                           attackIndex);
  // A client's attack reaches the others through the host, which relays it.
  cHostOutbox::Level().Speak(330, m);
}

// The id decides how value is read: 337 sends it as the percent, 338 as the killer, and 336
// ignores it. Another id sends nothing.
void ObjectsMessages::SendBossNotice(int16_t messageId, int32_t side, int32_t bossId, int32_t value) {
  if (messageId == 336) {
    cHostOutbox::Level().Decide(336, BossMessage<cBossAttackedMessage>(side, bossId));
  } else if (messageId == 337) {
    cBossHealthMessage m = BossMessage<cBossHealthMessage>(side, bossId);
    m.percent = value;
    cHostOutbox::Level().Decide(337, m);
  } else if (messageId == 338) {
    cBossKilledMessage m = BossMessage<cBossKilledMessage>(side, bossId);
    m.killer = value;
    cHostOutbox::Level().Decide(338, m);
  }
}

bool ObjectsMessages::SendArmyDie(int32_t armyId, int16_t side, int32_t killerId, int16_t killerSide, int32_t time) {
  cArmyDieMessage m;
  m.army = armyId;
  m.side = side;
  m.attacker = killerId;
  m.attackerSide = killerSide;
  m.time = time;
  // A client only asks the host, which decides for everyone.
  const cHostOutbox& outbox = cHostOutbox::Level();
  // The request is a copy, so that m keeps the real time for the case where this machine decides.
  // If the ask goes out, the death is still open and the caller gets false; otherwise 326 is told
  // with the time intact.
  cArmyDieMessage request = m;
  request.time = -1;
  if (outbox.AskHost(327, request)) return false;
  outbox.Tell(326, m);
  return true;
}

void ObjectsMessages::SendKnockdown(int32_t victimId, int32_t sourceId, int32_t level, const float velocity[3]) {
  cKnockdownMessage m;
  m.victim = victimId;
  m.attacker = sourceId;
  m.level = level;
  // The caller's pointer must lead to three floats; the length is not checked.
  for (int i = 0; i < 3; ++i) m.velocity[i] = velocity[i];
  cHostOutbox::Level().Decide(335, m);
}

void ObjectsMessages::SendConceal(int32_t armyId, uint8_t concealed, GridPos cell) {
  cConcealMessage m;
  m.army = armyId;
  m.concealed = concealed;
  m.cell.x = cell.x;
  m.cell.y = cell.y;
  // Tell and not Decide, because this machine has already made the change and would otherwise
  // apply it a second time.
  cHostOutbox::Level().Tell(306, m);
}

void ObjectsMessages::DecideConcealEnd(int32_t armyId) {
  cConcealMessage m;
  m.army = armyId;
  // An ending needs no position, so the cell is filled with -1, -1. Because this goes through
  // Decide, the host's own army is also unmasked by the handler, not by this call.
  m.concealed = 0;
  m.cell.x = -1;
  m.cell.y = -1;
  cHostOutbox::Level().Decide(306, m);
}

void ObjectsMessages::AskToEnter(int32_t armyId, int32_t buildingId) {
  // The time is left at the message's default: the one that counts is set by the host when it
  // tells 304 back.
  cGarrisonMessage m;
  m.army = armyId;
  m.building = buildingId;
  cHostOutbox::Level().AskHost(304, m);
}

void ObjectsMessages::AskToLeave(int32_t armyId) {
  cUngarrisonMessage m;
  m.army = armyId;
  cHostOutbox::Level().AskHost(305, m);
}

void ObjectsMessages::TellEntered(int32_t armyId, int32_t buildingId, int32_t time) {
  cGarrisonMessage m;
  m.army = armyId;
  m.building = buildingId;
  // Ask and answer share message 304; the time is what the host's word adds, so that the others
  // take the entry at the same game moment.
  m.time = time;
  cHostOutbox::Level().Tell(304, m);
}

void ObjectsMessages::TellLeft(int32_t armyId, GridPos cell, int32_t time) {
  cUngarrisonMessage m;
  m.army = armyId;
  m.cell = {cell.x, cell.y};
  m.time = time;
  cHostOutbox::Level().Tell(305, m);
}

// --- the checks of the spell, end-of-game, time and points messages -----------------------------

namespace {

// A text key always ends within its field; the dispatcher's reading makes sure of it, so only an
// empty or unbracketed key is refused.
bool IsKeyOrNone(const char* key) { return key[0] == '\0' || key[0] == '['; }

}  // namespace

const char* RefuseNetMessage(int16_t, uint32_t sender, const cCastSpellMessage& m) {
  // The range test comes first because the id is used further down to look the caster up.
  if (!IsValidInstanceId(m.caster)) return "the caster's id is out of range";
  if (!SpellManager::GetInstance()->GetSpell(m.spell)) return "the spell is unknown";
  // The pair -1, -1 stands for a cast without a cell and passes. A half-set pair such as -1, 5
  // still has to pass the map test.
  if (!(m.x == -1 && m.y == -1) && !netcheck::OnMap(m.x, m.y)) return "a cell lies off the map";
  if (m.time < 0) return "the cast carries no game time";
  if (!netcheck::WithinPeersClock(m.time)) return "the cast is dated past any peer's clock";
  // Ownership is tested only when the caster is found living here; a caster this machine does not
  // find is not a reason to refuse.
  const cMapObjectActiveInstance* caster = netcheck::Living(m.caster);
  return caster && !netcheck::SpeaksForObject(sender, *caster) ? "the caster is not the sender's" : nullptr;
}

const char* RefuseNetMessage(int16_t, uint32_t, const cVictoryMessage& m) {
  if (!netcheck::IsPlayerSide(m.side)) return "the side is out of range";
  // Both keys must pass, and each is judged by its first character: "[WIN]" or an empty key is
  // accepted, "WIN" is refused.
  return IsKeyOrNone(m.winKey) && IsKeyOrNone(m.loseKey) ? nullptr : "a text key is no key";
}

const char* RefuseNetMessage(int16_t, uint32_t, const cDefeatMessage& m) {
  if (!netcheck::IsPlayerSide(m.side)) return "the side is out of range";
  return IsKeyOrNone(m.loseKey) ? nullptr : "a text key is no key";
}

const char* RefuseNetMessage(int16_t, uint32_t, const cTimeExtendedMessage& m) {
  // Exactly 0 remaining is accepted.
  return m.remaining >= 0 ? nullptr : "the time is below 0";
}

const char* RefuseNetMessage(int16_t, uint32_t, const cSidePointsMessage& m) {
  // One bad entry refuses the whole message: -1 still passes, -2 does not.
  for (int32_t p : m.points)
    if (p < -1) return "a side's points are below -1";
  return m.any <= 1 ? nullptr : "the flag is neither on nor off";
}
