// The handlers of the army, order and unit messages, and the sends of the armies' movement:
// the host searches and steps every army and tells the others each path (300), step (302) and
// stop (303); a client asks the host for its own army's path and moves only by the host's word.
// Garrisons, creation, summons, dismissal, deaths and promotions follow; each message is first
// held against its check (what it names, and whether its sender may say it) before it runs.

#include "Game/Armies/CompactPath.h"
#include "Game/Armies/GridPath.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Multiplayer/NetChecks.h"
#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Multiplayer/NetRefusals.h"
#include "Game/Multiplayer/SendToAll.h"
#include "Game/Multiplayer/cHostOutbox.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Scenario/GameMode.h"

namespace {

using netcheck::NetLog;
using netcheck::OnMap;

// The living army a message names; null, with the line that begins with `what`, otherwise.
cArmyInstance* KnownArmy(int32_t id, const char* what) {
  if (cArmyInstance* army = netcheck::LivingArmy(id)) return army;
  NetLog("%s for non existant army(%d)!", what, id);
  return nullptr;
}

// After the end of the game the machines no longer agree to change it. A host's word dated at or
// before the moment the game ended here still belongs to the game that was played: its last
// steps may be on their way when the end is reached here.
bool EndedBefore(int32_t time) {
  return cGameMode::Get().IsSessionEnded() && !cVictoryConditions::EndedAtOrAfter(time);
}

// The same for a word of the army `id` dated `time` (-1 none): the line, and true.
bool Ended(const char* line, int32_t id, int32_t time = -1) __attribute__((format(printf, 1, 0)));
bool Ended(const char* line, int32_t id, int32_t time) {
  if (!EndedBefore(time)) return false;
  NetLog(line, id);
  return true;
}

void MakePathMessage(const cArmyInstance& army, cPathMessage& m) {
  m.army = army.m_id;
  m.count = 0;
  m.at = {army.m_gridPos.x, army.m_gridPos.y};
  m.first = NetCell();
  m.goal = {army.m_path.request.dst.x, army.m_path.request.dst.y};
  army.m_path.Encode(m);
}

bool SamePath(const cPathMessage& a, const cPathMessage& b) {
  if (a.army != b.army || a.count != b.count || a.first.x != b.first.x || a.first.y != b.first.y) return false;
  for (int i = 0; i < a.count; ++i)
    if (a.entries[i] != b.entries[i]) return false;
  return true;
}

}  // namespace

// --- the sends --------------------------------------------------------------------------------

void cArmyInstance::SendPath() const {
  cPathMessage m;
  MakePathMessage(*this, m);
  // Sent guaranteed: a lost path or stop would leave the others' copy of the army astray. The
  // host's is its word to everyone, dated on its clock; a client's is its undated request to the
  // host for its own army.
  const cHostOutbox& outbox = cHostOutbox::Level();
  m.time = Now();
  bool sent = outbox.Tell(300, m);
  if (!sent) {
    m.time = -1;
    sent = outbox.AskHost(300, m);
  }
  if (sent)
    NetLog("Send a path for unit %d, going from (%d,%d) to (%d,%d), a total of %d nodes", m_id, m_gridPos.x,
           m_gridPos.y, m_path.request.dst.x, m_path.request.dst.y, m_path.GetCount());
}

void cArmyInstance::SendPathTick(int16_t x, int16_t y) const {
  cPathTickMessage m;
  m.army = m_id;
  m.from = {m_gridPos.x, m_gridPos.y};
  m.to = {x, y};
  m.time = Now();
  if (cHostOutbox::Level().Tell(302, m))
    NetLog("Server: unit %d moved successful from (%d,%d) to (%d,%d). A pathtick (%d,%d) has been sent.", m_id,
           m_gridPos.x, m_gridPos.y, x, y, x, y);
}

void cArmyInstance::SendStop() const {
  cStopMessage m;
  m.army = m_id;
  m.cell = {m_gridPos.x, m_gridPos.y};
  m.time = Now();
  if (cHostOutbox::Level().Tell(303, m))
    NetLog("Sending Stop for unit: %4d. (%3d,%3d).", m_id, m_gridPos.x, m_gridPos.y);
}

// --- the handlers -------------------------------------------------------------------------------

namespace {

void SetLife(const cSetLifeMessage& message) {
  cArmyInstance* army = netcheck::LivingArmy(message.army);
  if (!army) return;
  if (message.kind == 0)
    army->m_stats.m_maxLife[0] = message.value;
  else if (message.kind == 1)
    army->m_stats.m_life = static_cast<float>(message.value);
}

}  // namespace

// The host's guard of a new demonstone: its maximum (kind 0) or current (kind 1) life. The host
// sends it on the death of the stone the guard's replaces: it waits behind that death where it is
// still held. The army itself is made at once, as every army, and so is a promotion: a word of its
// maker's that names it (a garrison, a path) may come untimed right behind it.
void HandleNetMessage(int16_t, uint32_t sender, const cSetLifeMessage& message) {
  if (cGameMode::Get().IsSessionEnded()) {
    NetLog("Receive msg but the game has ended, therefore this msg can be ignored");
    return;
  }
  cNetContext::RunInTurn<cSetLifeMessage, &SetLife>(netcheck::HostToClient(sender), sender, message);
}

namespace {

// The host's path for an army, on a client at the host's time of it.
// The army a path names, on the map, with the path read into `path`: null (logged where it is no
// path for the map) when there is none, or when the army walks that path already.
cArmyInstance* ArmyOfNewPath(const cPathMessage& message, GridPath& path) {
  cArmyInstance* army = KnownArmy(message.army, "Got path message");
  if (!army) return nullptr;
  if (!army->IsOnMap()) {
    NetLog("Got path message for army not on map(%d)!", message.army);
    return nullptr;
  }
  const cMapSystem* map = cArmyInstance::Map();
  CompactPath compact;
  static_cast<cPathMessage&>(compact) = message;
  if (!compact.Decode(path, map->m_width, map->m_height)) {
    NetLog("Got a path for unit %d that does not lie on the map: ignored", message.army);
    return nullptr;
  }
  cPathMessage current;
  MakePathMessage(*army, current);
  return SamePath(message, current) ? nullptr : army;
}

// The host's word put the army elsewhere than on the cell it names: this machine's copy has
// parted from the host's, and the line says where and when.
void NoteMissedCell(const char* word, const cArmyInstance& army, NetCell cell, int32_t time) {
  if (!army.IsOnMap() || (army.m_gridPos.x == cell.x && army.m_gridPos.y == cell.y)) return;
  // The other army that holds a cell of the army's footprint there, as this machine has it.
  const cMapSystem* map = cArmyInstance::Map();
  const int32_t r = army.GetRadius();
  int32_t holder = -1;
  for (int32_t y = cell.y - r; y <= cell.y + r && holder < 0; ++y)
    for (int32_t x = cell.x - r; x <= cell.x + r && holder < 0; ++x) {
      const bool inside = (x - cell.x) * (x - cell.x) + (y - cell.y) * (y - cell.y) <= r * r;
      const cMapGrid* grid =
          inside && OnMap(x, y) ? map->GetGrid(static_cast<int16_t>(x), static_cast<int16_t>(y)) : nullptr;
      if (grid && grid->m_army && grid->m_army != &army) holder = grid->m_army->m_id;
    }
  NetLog(
      "OUTOFSYNC: the host's %s for unit %d at (%d,%d) left it at (%d,%d): dated %d, taken at %d; unit %d holds "
      "a cell there",
      word, army.m_id, cell.x, cell.y, army.m_gridPos.x, army.m_gridPos.y, time, cArmyInstance::Now(), holder);
}

void InstallReceivedPath(const cPathMessage& message) {
  GridPath path;
  cArmyInstance* army = ArmyOfNewPath(message, path);
  if (!army || !OnMap(message.at)) return;
  army->InstallHostPath(GridPos(message.at.x, message.at.y), path, message.time);
  NoteMissedCell("path", *army, message.at, message.time);
}

void RunHeldPath(uint32_t, const uint8_t* bytes, uint16_t size) {
  CompactPath message;
  if (DecodeNet(static_cast<cPathMessage*>(&message), bytes, size)) InstallReceivedPath(message);
}

// The host's step and stop, at the host's time of them.
void TakeReceivedStep(const cPathTickMessage& message) {
  cArmyInstance* army = KnownArmy(message.army, "Got pathtick message");
  if (!army || !army->IsOnMap() || !OnMap(message.to)) return;
  army->TakePathTick(GridPos(message.to.x, message.to.y), message.time);
  NoteMissedCell("step", *army, message.to, message.time);
}

void TakeReceivedStop(const cStopMessage& message) {
  cArmyInstance* army = KnownArmy(message.army, "Got stop");
  if (!army || !OnMap(message.cell)) return;
  army->TakeStop(GridPos(message.cell.x, message.cell.y), message.time);
  if (army->m_garrisonBuildingId == kNoInstance) NoteMissedCell("stop", *army, message.cell, message.time);
}

// An army's path, steps and stops from the host ahead of this machine's clock wait for it, in the
// order they came: taken at once, a step would cut a swing the host let strike, and a later path
// would overtake the steps of the one before it.
template <class M, void (*Run)(const M&)>
bool HeldForHostsTime(const M& message, uint32_t sender) {
  return message.time > cArmyInstance::Now() && cNetContext::GetCurrent()->HoldRecord<M, Run>(message, sender);
}

}  // namespace

// The host's path is its word, which a client installs; a player's path for his own army is a
// request, which reaches the host alone (the host's own paths never come back to it).
void HandleNetMessage(int16_t, uint32_t sender, const cPathMessage& message) {
  if (EndedBefore(message.time)) {
    NetLog("Receive path army (%d) but the game has ended, therefore this msg can be ignored", message.army);
    return;
  }
  if (netcheck::FromHost(sender)) {
    static_assert(int{cPathMessage::MAX_SIZE} <= int{cNetContext::MAX_HELD_SIZE}, "a path waits whole");
    uint8_t bytes[cPathMessage::MAX_SIZE];
    const uint16_t size = EncodeNet(message, bytes);
    if (message.time <= cArmyInstance::Now() ||
        !cNetContext::GetCurrent()->Hold(message.time, &RunHeldPath, sender, bytes, size))
      InstallReceivedPath(message);
    return;
  }
  GridPath path;
  cArmyInstance* army = ArmyOfNewPath(message, path);
  if (!army) return;
  const cMapSystem* map = cArmyInstance::Map();
  // The dispatcher's check refused it already; a handler called on its own trusts no sender.
  if (!netcheck::SpeaksForObject(sender, *army)) return;
  for (int32_t i = 0; i < path.GetCount(); ++i) {
    const GridPos at = path.At(i).cell;
    const cMapGrid* cell = map->GetGrid(at);
    if (cell && (cell->m_building || cell->m_featureCount > 0)) {
      NetLog(" Server: Got Path from client that has %s in node: unit %4d. (%3d,%3d).",
             cell->m_building ? "building" : "feature", message.army, at.x, at.y);
      break;
    }
  }
  // A path the host can neither better nor trust: the stop tells the asking client at once.
  if (!army->AcceptPathRequest(path, GridPos(message.goal.x, message.goal.y))) {
    NetLog("Server: refused the path of player %u for unit %d: it is no walk for the army",
           static_cast<unsigned>(sender), message.army);
    army->SendStop();
  }
}

// The host's step of an army: the client makes the same one. Only the host sends steps, and
// never to itself: it took the step as it decided it.
void HandleNetMessage(int16_t, uint32_t sender, const cPathTickMessage& message) {
  if (EndedBefore(message.time)) {
    NetLog("Receive pathtick army (%d) but the game has ended, therefore this msg can be ignored", message.army);
    return;
  }
  if (!HeldForHostsTime<cPathTickMessage, &TakeReceivedStep>(message, sender)) TakeReceivedStep(message);
}

// The host ends an army's move; only it steps armies, so only its stops count.
void HandleNetMessage(int16_t, uint32_t sender, const cStopMessage& message) {
  if (EndedBefore(message.time)) {
    NetLog("Receive stop army (%d) but the game has ended, therefore this msg can be ignored", message.army);
    return;
  }
  if (!netcheck::FromHost(sender)) return;
  if (!HeldForHostsTime<cStopMessage, &TakeReceivedStop>(message, sender)) TakeReceivedStop(message);
}
namespace {

// Also an army that has just died: the host ends the concealment of whatever army stands on the
// cells it looks at, and one in its dying steps may stand there still.
void TakeConceal(const cConcealMessage& message) {
  cMapObjectActiveInstance* object =
      IsValidInstanceId(message.army) ? cActiveObjectInstanceManager::GetInstance()->GetObject(message.army) : nullptr;
  if (object && object->m_activeKind == KIND_ARMY)
    static_cast<cArmyInstance*>(object)->TakeConceal(message.concealed, GridPos(message.cell.x, message.cell.y));
  else
    NetLog("OUTOFSYNC: Got xMESSAGE_CONCEAL for non existant army(%d)!", message.army);
}

// The army and the building a garrison word names, both alive here; false, with the line, otherwise.
bool GarrisonOf(const cGarrisonMessage& message, cArmyInstance** army, cBuildingInstance** building) {
  *army = KnownArmy(message.army, "OUTOFSYNC: Got Garrison");
  if (!*army) return false;
  *building = netcheck::LivingBuilding(message.building);
  if (!*building) NetLog("OUTOFSYNC: Got Garrison for non existant building(%d)!", message.building);
  return *building != nullptr;
}

// A player's request for his own army, on the host: it goes in as on the player's machine, after
// its walk to the door where the host has it farther off.
void GrantGarrison(const cGarrisonMessage& message) {
  cArmyInstance* army = nullptr;
  cBuildingInstance* building = nullptr;
  if (!GarrisonOf(message, &army, &building)) return;
  army->SetAction(ACTION_GARRISON, -1, -1, building);
  army->ProcessAction();
}

// The host's word: the army went in, whoever controls it.
void TakeEntry(const cGarrisonMessage& message) {
  cArmyInstance* army = nullptr;
  cBuildingInstance* building = nullptr;
  if (!GarrisonOf(message, &army, &building)) return;
  army->TakeHostsEntry(*building);
  if (army->m_garrisonBuildingId != building->m_id)
    NetLog("OUTOFSYNC: unit %d could not go into building %d here", army->m_id, building->m_id);
}

// A player's request for his own army, on the host: it comes out, or stops where it is when it
// was still on its way in, and the host tells every machine where it stands.
void GrantLeaving(const cUngarrisonMessage& message) {
  cArmyInstance* army = KnownArmy(message.army, "OUTOFSYNC: Got UnGarrison");
  if (!army) return;
  army->SetAction(ACTION_LEAVE_BUILDING, -1, -1, nullptr);
  army->ProcessAction();
}

// The host's word: the army stands out of any building where the host put it.
void TakeLeaving(const cUngarrisonMessage& message) {
  cArmyInstance* army = KnownArmy(message.army, "OUTOFSYNC: Got UnGarrison");
  if (!army) return;
  const GridPos cell(message.cell.x, message.cell.y);
  army->TakeHostsLeaving(cell);
  if (army->m_gridPos != cell)
    NetLog("OUTOFSYNC: the host's word for unit %d at (%d,%d) left it at (%d,%d), dated %d, taken at %d", army->m_id,
           cell.x, cell.y, army->m_gridPos.x, army->m_gridPos.y, message.time, cArmyInstance::Now());
}

}  // namespace

// The host ends or sets an army's invisibility, here as on every machine; a client takes it in
// turn with the host's words that still wait there: hidden at once, an army would vanish before
// the steps the host made it take in the open.
void HandleNetMessage(int16_t, uint32_t sender, const cConcealMessage& message) {
  if (cGameMode::Get().IsSessionEnded()) {
    NetLog("Receive xMESSAGE_CONCEAL army (%d) but the game has ended, therefore this msg can be ignored",
           message.army);
    return;
  }
  cNetContext::RunInTurn<cConcealMessage, &TakeConceal>(netcheck::HostToClient(sender), sender, message);
}

// An army goes into a building or comes out: a player asks the host for his own army (no time),
// and the host's word of where the army is (inside, or on its cell) is taken at the host's time
// of it, in turn with the host's other dated words.
void HandleNetMessage(int16_t, uint32_t sender, const cGarrisonMessage& message) {
  if (Ended("Receive garrison army (%d) but the game has ended, therefore this msg can be ignored", message.army,
            message.time))
    return;
  if (message.time < 0)
    GrantGarrison(message);
  else if (!HeldForHostsTime<cGarrisonMessage, &TakeEntry>(message, sender))
    TakeEntry(message);
}

void HandleNetMessage(int16_t, uint32_t sender, const cUngarrisonMessage& message) {
  if (Ended("Receive ungarrison army (%d) but the game has ended, therefore this msg can be ignored", message.army,
            message.time))
    return;
  if (message.time < 0)
    GrantLeaving(message);
  else if (!HeldForHostsTime<cUngarrisonMessage, &TakeLeaving>(message, sender))
    TakeLeaving(message);
}

// Another machine's new army, under the id that machine gave it.
void HandleNetMessage(int16_t, uint32_t, const cCreateArmyMessage& message) {
  if (Ended("Receive create army (%d) but the game has ended, therefore this msg can be ignored", message.army)) return;
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  cArmyInstance* army =
      table->GetObject(message.army) ? nullptr : table->CreateArmy(message.type, message.side, message.army);
  if (!army) {
    NetLog("OUTOFSYNC: got create army message when army already exists!");
    return;
  }
  if (!army->PlaceAtCell(GridPos(message.cell.x, message.cell.y), 1))
    NetLog("OUTOFSYNC: failed to add army (%d) to map at (%d, %d)!", message.army, message.cell.x, message.cell.y);
}

// A summon: a request (no id yet) reaches the host alone, which makes the unit on a free cell
// near the one asked for and tells everyone; each client makes it under the host's id from that
// result, which never comes back to the host.
void HandleNetMessage(int16_t, uint32_t, const cSummonUnitMessage& message) {
  if (Ended("Receive create army (%d) but the game has ended, therefore this msg can be ignored", message.army)) return;
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  const cMapSystem* map = cArmyInstance::Map();
  const bool request = message.army == kNoInstance;
  // The summoning side pays in essence: one that cannot gets nothing (the neutral side pays none).
  if (request && message.side >= 0 && message.side <= 7 && message.cost > 0 &&
      cDemonstoneManager::GetInstance()->GetEssence(message.side) < message.cost) {
    NetLog("Summon of type %d for side %d refused: the side cannot pay %d essence", message.type, message.side,
           message.cost);
    return;
  }
  cArmyInstance* army = table->CreateArmy(message.type, message.side, message.army);
  if (!army) {
    NetLog("OUTOFSYNC: failed in xMESSAGE_SUMMON_UNIT to create unit (%d)!", message.army);
    return;
  }
  const GridPos asked(message.cell.x, message.cell.y);
  GridPos at = asked;
  if (request || !army->PlaceAtCell(asked, 1)) {
    map->GetFreeLocation(&at, asked, army->GetRadius(), request ? 40 : 20);
    if (at.IsNone() || !army->PlaceAtCell(at, 1)) {
      NetLog("OUTOFSYNC: failed to add army (%d) to map at (%d, %d)!", army->m_id, asked.x, asked.y);
      // Nobody else learns of a unit the host could not place: it goes again.
      if (request) table->DeleteObject(army->m_id);
      return;
    }
  }
  cDemonstoneManager::GetInstance()->OnUnitSummoned(army, message.side, message.cost);
  if (!request) return;
  cSummonUnitMessage result = message;
  result.army = army->m_id;
  result.cell = {at.x, at.y};
  cHostOutbox::Level().Tell(322, result);
}

// A unit is let go: the host grants a client's request (325, which reaches the host alone) as its
// own decision (324), which every machine carries out here.
void HandleNetMessage(int16_t id, uint32_t, const cDismissUnitMessage& message) {
  if (Ended("Receive dismiss unit (%d) but the game has ended, therefore this msg can be ignored", message.unit))
    return;
  cArmyInstance* army = netcheck::LivingArmy(message.unit);
  if (!army || army->m_side != message.side) return;
  if (id == 325)
    cHostOutbox::Level().Decide(324, message);
  else
    army->MarkRemoved();
}

namespace {

// The killer counts only while it lives on the side the message names.
void CarryOutDeath(bool request, const cArmyDieMessage& message) {
  // A decided death takes the army off the table's list of class-6 armies, also on a machine
  // where it has died already.
  if (!request) cActiveObjectInstanceManager::GetInstance()->RemoveClass6Army(message.army);
  cArmyInstance* army = netcheck::LivingArmy(message.army);
  if (!army || army->m_side != message.side) {
    if (request) NetLog("Host Receiving ARMY DIE REQUEST MESSAGE: pArmy not found, ActualDie() not called");
    return;
  }
  cMapObjectActiveInstance* killer = netcheck::Living(message.attacker);
  if (killer && killer->m_side != message.attackerSide) killer = nullptr;
  if (request)
    army->Die(killer);
  else
    army->ActualDie(killer, message.time);
}

void CarryOutDecidedDeath(const cArmyDieMessage& message) { CarryOutDeath(false, message); }

}  // namespace

// An army's death: the host decides a client's request (327, which reaches the host alone) and
// tells everyone (326). The host's word of a death ahead of this machine's clock waits for it, as
// the hit that killed the army waits: carried out first, it would leave that hit a dead army to
// fall on, and the army its life.
void HandleNetMessage(int16_t id, uint32_t sender, const cArmyDieMessage& message) {
  const bool request = id == 327;
  if (EndedBefore(request ? -1 : message.time)) {
    NetLog(request ? "Receive request army die (%d) attacked by (%d) but the game has ended, therefore this msg can be "
                     "ignored"
                   : "Receive army die (%d) attacked by (%d) but the game has ended, therefore this msg can be ignored",
           message.army, message.attacker);
    return;
  }
  if (!request && message.time > cArmyInstance::Now() &&
      cNetContext::GetCurrent()->HoldRecord<cArmyDieMessage, &CarryOutDecidedDeath>(message, sender))
    return;
  CarryOutDeath(request, message);
}

// A promotion: the host decides (341) and tells everyone (340).
void HandleNetMessage(int16_t id, uint32_t, const cPromoteMessage& message) {
  if (Ended("Receive promote unit (%d) but the game has ended, therefore this msg can be ignored", message.unit))
    return;
  cArmyInstance* army = netcheck::LivingArmy(message.unit);
  if (!army) return;
  // A client's request: the host decides, tells every machine (340) and promotes here. The
  // host's word: the step every machine runs alike.
  if (id == 341)
    army->Promote(message.free);
  else
    army->PromoteLocal(message.free);
}

// --- the checks ---------------------------------------------------------------------------------

namespace {

// The army a message names, when it lives; why not otherwise. Unknown armies the handlers
// report in their own words, so only an id no table holds is refused here.
const char* ArmyIdRefusal(int32_t id) { return IsValidInstanceId(id) ? nullptr : "the army's id is out of range"; }

// The sender may speak for the army, when it exists.
const char* OwnerRefusal(uint32_t sender, int32_t id) {
  const cArmyInstance* army = netcheck::LivingArmy(id);
  return army && !netcheck::SpeaksForObject(sender, *army) ? "the army is not the sender's" : nullptr;
}

}  // namespace

const char* RefuseNetMessage(int16_t, uint32_t sender, const cPathMessage& m) {
  if (const char* why = ArmyIdRefusal(m.army)) return why;
  if (!OnMap(m.at) || !OnMap(m.first)) return "a cell lies off the map";
  // A client's path is a request for its own army to the goal it names; the host's is the word
  // for every army, whose goal the client keeps for itself.
  if (netcheck::FromHost(sender)) return nullptr;
  if (!OnMap(m.goal)) return "the goal lies off the map";
  return OwnerRefusal(sender, m.army);
}

const char* RefuseNetMessage(int16_t, uint32_t, const cPathTickMessage& m) {
  if (const char* why = ArmyIdRefusal(m.army)) return why;
  return OnMap(m.from) && OnMap(m.to) ? nullptr : "a cell lies off the map";
}

const char* RefuseNetMessage(int16_t, uint32_t sender, const cStopMessage& m) {
  if (const char* why = ArmyIdRefusal(m.army)) return why;
  if (!OnMap(m.cell)) return "a cell lies off the map";
  // Only the host steps armies, so only its stops count.
  return netcheck::FromHost(sender) ? nullptr : "only the host stops armies";
}

const char* RefuseNetMessage(int16_t, uint32_t sender, const cGarrisonMessage& m) {
  if (const char* why = ArmyIdRefusal(m.army)) return why;
  if (!IsValidInstanceId(m.building)) return "the building's id is out of range";
  // Where an army is, and from when, is the host's word alone; a player only asks for his own.
  if (m.time >= 0) {
    if (!netcheck::FromHost(sender)) return "only the host says an army went into a building";
    return netcheck::WithinPeersClock(m.time) ? nullptr : "the garrison is dated past any peer's clock";
  }
  return OwnerRefusal(sender, m.army);
}

const char* RefuseNetMessage(int16_t, uint32_t sender, const cUngarrisonMessage& m) {
  if (const char* why = ArmyIdRefusal(m.army)) return why;
  const bool none = m.cell.x == -1 && m.cell.y == -1;
  if (m.time >= 0) {
    if (!netcheck::FromHost(sender)) return "only the host says where an army steps out";
    if (!none && !OnMap(m.cell)) return "a cell lies off the map";
    return netcheck::WithinPeersClock(m.time) ? nullptr : "the leaving is dated past any peer's clock";
  }
  if (!none) return "a player's request names no cell";
  return OwnerRefusal(sender, m.army);
}

const char* RefuseNetMessage(int16_t, uint32_t, const cConcealMessage& m) {
  if (const char* why = ArmyIdRefusal(m.army)) return why;
  if (m.concealed > 1) return "the concealment is neither on nor off";
  const bool none = m.cell.x == -1 && m.cell.y == -1;
  return none || OnMap(m.cell) ? nullptr : "a cell lies off the map";
}

const char* RefuseNetMessage(int16_t, uint32_t sender, const cCreateArmyMessage& m) {
  if (const char* why = ArmyIdRefusal(m.army)) return why;
  if (!netcheck::IsSide(m.side)) return "the side is out of range";
  if (!netcheck::IsArmyType(m.type)) return "the type is no army type";
  if (!OnMap(m.cell)) return "a cell lies off the map";
  return netcheck::SpeaksFor(sender, m.side) ? nullptr : "the side is not the sender's";
}

const char* RefuseNetMessage(int16_t, uint32_t sender, const cSummonUnitMessage& m) {
  if (m.army != kNoInstance && !IsValidInstanceId(m.army)) return "the army's id is out of range";
  if (!netcheck::IsPlayerSide(m.side)) return "the side is out of range";
  if (!netcheck::IsArmyType(m.type)) return "the type is no army type";
  if (!OnMap(m.cell)) return "a cell lies off the map";
  if (m.cost < 0) return "the cost is below 0";
  // A unit with its id is made by the host alone; anyone else only asks.
  if (m.army != kNoInstance && !netcheck::FromHost(sender)) return "a summoned unit is the host's to make";
  return netcheck::SpeaksFor(sender, m.side) ? nullptr : "the side is not the sender's";
}

const char* RefuseNetMessage(int16_t, uint32_t, const cSetLifeMessage& m) {
  if (const char* why = ArmyIdRefusal(m.army)) return why;
  if (m.kind != 0 && m.kind != 1) return "the kind of life is unknown";
  return m.value > 0 ? nullptr : "the life is not above 0";
}

const char* RefuseNetMessage(int16_t, uint32_t sender, const cDismissUnitMessage& m) {
  if (!IsValidInstanceId(m.unit)) return "the unit's id is out of range";
  if (!netcheck::IsSide(m.side)) return "the side is out of range";
  const cArmyInstance* army = netcheck::LivingArmy(m.unit);
  if (army && army->m_side != m.side) return "the unit is not of the side named";
  return netcheck::SpeaksFor(sender, m.side) ? nullptr : "the side is not the sender's";
}

const char* RefuseNetMessage(int16_t id, uint32_t sender, const cArmyDieMessage& m) {
  if (const char* why = ArmyIdRefusal(m.army)) return why;
  if (id == 326 && !netcheck::WithinPeersClock(m.time)) return "the death is dated past any peer's clock";
  if (!netcheck::IsSide(m.side)) return "the side is out of range";
  if (!netcheck::IsIdOrNone(m.attacker)) return "the attacker's id is out of range";
  if (m.attackerSide != -1 && !netcheck::IsSide(m.attackerSide)) return "the attacker's side is out of range";
  const cArmyInstance* army = netcheck::LivingArmy(m.army);
  if (army && army->m_side != m.side) return "the army is not of the side named";
  return netcheck::SpeaksFor(sender, m.side) ? nullptr : "the side is not the sender's";
}

const char* RefuseNetMessage(int16_t id, uint32_t sender, const cPromoteMessage& m) {
  if (!IsValidInstanceId(m.unit)) return "the unit's id is out of range";
  if (m.free > 1) return "the free flag is neither on nor off";
  // A free promotion is the host's reward to give, never a client's to ask.
  if (id == 341 && m.free && !netcheck::FromHost(sender)) return "a client asks for no free promotion";
  const cMapObjectActiveInstance* unit = netcheck::Living(m.unit);
  return unit && !netcheck::SpeaksForObject(sender, *unit) ? "the unit is not the sender's" : nullptr;
}
