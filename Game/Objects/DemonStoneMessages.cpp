// The handlers of the demonstone messages: the host's drain (400) and death (401) of a stone,
// which the clients repeat, and the demonstone rules' taking, activating and using (342 to 344).
#include "Game/Multiplayer/NetChecks.h"
#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/Objects/BuildingLookup.h"
#include "Game/Objects/cDemonStoneInstance.h"
#include "Game/Rules/cDemonstoneManager.h"

namespace {
DP8Machine& StoneLog() { return cNetContext::GetCurrent()->Machine(); }
cDemonStoneInstance* StoneById(int32_t id) {
  return dynamic_cast<cDemonStoneInstance*>(building_lookup::ObjectById(id));
}
}  // namespace

// The host drained the stone itself before it sent this, and never hears it back.
void HandleNetMessage(int16_t, uint32_t, const cDrainStoneMessage& message) {
  cDemonStoneInstance* stone = StoneById(message.stone);
  cMapObjectActiveInstance* army = building_lookup::ObjectById(message.army);
  if (!stone || !army || army->m_activeKind != KIND_ARMY) {
    StoneLog().Log("Client got DrainStone for a missing stone (%d) or army (%d)", message.stone, message.army);
    return;
  }
  stone->AddDrainer(army->m_id);
}

namespace {
void LetStoneGo(const cDemonStoneDieMessage& message) {
  cDemonStoneInstance* stone = StoneById(message.stone);
  if (!stone || !stone->m_alive) {
    StoneLog().Log("Client got xMESSAGE_DS_DIE for a missing stone (%d)", message.stone);
    return;
  }
  stone->Die(building_lookup::ObjectById(message.killer));
}
}  // namespace

// The host let the stone die itself before it sent this, and never hears it back. A word ahead
// of this machine's clock waits for it: taken at once, the stone would fall earlier here than on
// the host.
void HandleNetMessage(int16_t, uint32_t sender, const cDemonStoneDieMessage& message) {
  if (message.time > building_lookup::GameNow() &&
      cNetContext::GetCurrent()->HoldRecord<cDemonStoneDieMessage, &LetStoneGo>(message, sender))
    return;
  LetStoneGo(message);
}

// The rules check every side, kind, index and caster a message names; values that do not fit
// their 16-bit fields name nothing.
namespace {
int16_t Narrow(int32_t value) { return value >= -32768 && value <= 32767 ? static_cast<int16_t>(value) : -1; }

void TakeStone(const cTakeDemonStoneMessage& message) {
  cDemonstoneManager::GetInstance()->TakeDemonStone(Narrow(message.side), Narrow(message.kind), message.essence);
}
void ActivateStone(const cActivateDemonStoneMessage& message) {
  cDemonstoneManager::GetInstance()->ActivateDemonStone(Narrow(message.side), Narrow(message.kind));
}
void UseStone(const cUseDemonStoneMessage& message) {
  cDemonstoneManager::GetInstance()->ApplyDemonStone(Narrow(message.side), message.stone, Narrow(message.place),
                                                     message.target);
}
}  // namespace

// The host's word waits behind the host's words held here, so that a stone is taken only once it
// fell, and activated and used only once taken, as on the host.

void HandleNetMessage(int16_t, uint32_t sender, const cTakeDemonStoneMessage& message) {
  cNetContext::RunInTurn<cTakeDemonStoneMessage, &TakeStone>(netcheck::HostToClient(sender), sender, message);
}

void HandleNetMessage(int16_t, uint32_t sender, const cActivateDemonStoneMessage& message) {
  cNetContext::RunInTurn<cActivateDemonStoneMessage, &ActivateStone>(netcheck::HostToClient(sender), sender, message);
}

void HandleNetMessage(int16_t, uint32_t sender, const cUseDemonStoneMessage& message) {
  cNetContext::RunInTurn<cUseDemonStoneMessage, &UseStone>(netcheck::HostToClient(sender), sender, message);
}
