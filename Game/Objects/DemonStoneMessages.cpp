// The handlers of the demonstone messages: the host's drain (400) and death (401) of a stone,
// which the clients repeat, and the demonstone rules' taking, activating and using (342 to 344).
#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/Objects/BuildingLookup.h"
#include "Game/Objects/cDemonStoneInstance.h"

using namespace building_lookup;

namespace {
DP8Machine& Log() { return cNetContext::GetCurrent()->Machine(); }
cDemonStoneInstance* StoneById(int32_t id) { return dynamic_cast<cDemonStoneInstance*>(ObjectById(id)); }
}  // namespace

// The host drained the stone itself before it sent this.
void HandleNetMessage(int16_t, uint32_t, const cDrainStoneMessage& message) {
  if (cGameMode::Get().IsHost()) return;
  cDemonStoneInstance* stone = StoneById(message.stone);
  cMapObjectActiveInstance* army = ObjectById(message.army);
  if (!stone || !army || army->m_activeKind != KIND_ARMY) {
    Log().Log("Client got DrainStone for a missing stone (%d) or army (%d)", message.stone, message.army);
    return;
  }
  stone->AddDrainer(army->m_id);
}

// The host let the stone die itself before it sent this.
void HandleNetMessage(int16_t, uint32_t, const cDemonStoneDieMessage& message) {
  if (cGameMode::Get().IsHost()) return;
  cDemonStoneInstance* stone = StoneById(message.stone);
  if (!stone || !stone->m_alive) {
    Log().Log("Client got xMESSAGE_DS_DIE for a missing stone (%d)", message.stone);
    return;
  }
  stone->Die(ObjectById(message.killer));
}

// Not built yet: the demonstone rules' record of a taken stone.
void HandleNetMessage(int16_t, uint32_t, const cTakeDemonStoneMessage&) {}
// Not built yet: the demonstone rules' activation of a stone kind.
void HandleNetMessage(int16_t, uint32_t, const cActivateDemonStoneMessage&) {}
// Not built yet: the demonstone rules' use of an activated stone.
void HandleNetMessage(int16_t, uint32_t, const cUseDemonStoneMessage&) {}
