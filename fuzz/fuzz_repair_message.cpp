// Message 316, a building's repair, as its receiver takes it: the first four bytes name the
// sender, the rest is the record. Whatever arrives, the building's life stays a number within its
// maximum, and a message from a player who neither owns the building nor is this machine changes
// nothing on the host.
#include "FuzzSupport.h"

#include <cmath>
#include <cstdlib>

#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/cGameScenarioData.h"

namespace {
const uint32_t kOwner = 5;
cBuildingInstance* g_building = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  cNetContext::GetCurrent()->Machine().log = [](void*, const char*) {};
  cGameScenarioData* game = cGameScenarioData::GetInstance();
  if (!game->CreateSide(2)) std::abort();
  game->GetGameSide(2)->m_playerId = kOwner;
  g_building = cActiveObjectInstanceManager::GetInstance()->CreateBlankLair(10);
  if (!g_building) std::abort();
  g_building->m_side = 2;
  g_building->m_complete = 1;
  for (int16_t& m : g_building->m_stats.m_maxLife) m = 100;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > 64) return 0;
  const uint32_t sender = fuzz::take_u32(data, size);
  cRepairMessage m;
  if (!DecodeNet(&m, data, static_cast<uint16_t>(size))) return 0;
  cBuildingInstance& b = *g_building;
  b.m_stats.m_life = 50.0f;
  b.m_repairing = static_cast<uint8_t>(data[0] & 1);
  b.m_repairable = static_cast<uint8_t>((data[0] >> 1) & 1);
  b.m_repairTime = -1;
  HandleNetMessage(316, sender, m);
  if (!std::isfinite(b.m_stats.m_life) || b.m_stats.m_life > 100.0f) std::abort();
  if (sender != kOwner && sender != 0 && (b.m_repairing != (data[0] & 1) || b.m_stats.m_life != 50.0f)) std::abort();
  // The client's side of the same record, as the host's word would reach it.
  if (std::isfinite(m.amount) && m.amount >= 0.0f && m.repairing <= 1) {
    b.ApplyRepair(false, m.amount, m.repairing);
    if (!std::isfinite(b.m_stats.m_life) || b.m_stats.m_life > 100.0f) std::abort();
  }
  return 0;
}
