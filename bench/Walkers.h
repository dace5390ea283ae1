// Armies that walk on a loaded map for the benchmarks: each goes back and forth between two land
// cells 20 to 60 cells apart under a repeating pair of move orders, so that it asks for a new
// path at either end without any order being made while a benchmark measures.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "Game/Armies/PathFinder.h"
#include "Game/Armies/PathTables.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cMoveOrder.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/VQRMain/ORVMain.h"

namespace bench {

inline int16_t FirstArmyType() {
  const cActiveObjectManager* types = cActiveObjectManager::GetInstance();
  for (int i = 0; i < types->GetTypeCount(); ++i)
    if (const cArmy* army = dynamic_cast<const cArmy*>(types->GetTypeAt(i))) return army->m_id;
  return -1;
}

// `count` walkers (standing when not `moving`) of the local side on free land cells from a fixed
// seed, by id; fewer when the map has too little room or the data no army type.
inline std::vector<InstanceId> PlaceWalkers(int count, bool moving) {
  std::vector<InstanceId> ids;
  cGameMode::SetRunMode(ORVMain::MODE_GAME);
  if (cGameMode::Get().GetLocalSide() < 0) cGameMode::SetLocalSide(0);
  const int16_t side = cGameMode::Get().GetLocalSide();
  cGameTimer::GetInstance()->m_total = 1000;
  const int16_t type = FirstArmyType();
  if (type < 0) return ids;
  std::vector<GridPos> land;
  for (const GridNode& n : PathFinder::GetInstance()->Tables().Nodes())
    if (n.beacon && !n.water && !n.blocked) land.push_back(n.cell);
  if (land.empty()) return ids;
  std::mt19937 random(20261214);
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (int tries = 0; static_cast<int>(ids.size()) < count && tries < 100000; ++tries) {
    const GridPos at = land[random() % land.size()];
    cArmyInstance* army = table->CreateArmy(type, side);
    if (!army) return ids;
    if (!army->PlaceAtCell(at, 1)) {
      table->DeleteObject(army->m_id);
      continue;
    }
    army->m_stats.m_flags &= ~static_cast<uint32_t>(UF_FLYER);
    ids.push_back(army->m_id);
    if (!moving) continue;
    GridPos goal = at;
    for (int pick = 0; pick < 1000; ++pick) {
      goal = land[random() % land.size()];
      const int32_t d = std::max(std::abs(goal.x - at.x), std::abs(goal.y - at.y));
      if (d >= 20 && d <= 60) break;
    }
    for (GridPos end : {goal, at}) {
      auto order = std::make_unique<cMoveOrder>(end);
      order->m_oneShot = 0;
      army->m_orders.Append(std::move(order));
    }
    army->m_orders.m_repeat = 1;
    army->ProcessAction();
  }
  return ids;
}

}  // namespace bench
