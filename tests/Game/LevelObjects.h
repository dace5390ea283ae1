// Searches over the level's objects and the game data's types, for tests that need "the first
// neutral village" or "an army type that walks", and armies placed on free cells: the table is walked in the order of
// the ids, as the game walks it, so a search finds the same object on every run.
#pragma once

#include <vector>

#include "Game/GameData/cActiveObjectManager.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"

// The first object of the level of class T that `match` takes; null when none does.
template <class T, class Match>
T* FindObject(Match match) {
  const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (InstanceId id = 0; id <= table->m_highestId; ++id)
    if (T* object = dynamic_cast<T*>(table->GetObject(id)); object && match(*object)) return object;
  return nullptr;
}

// Every object of the level of class T that `match` takes.
template <class T, class Match>
std::vector<T*> FindObjects(Match match) {
  std::vector<T*> found;
  const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (InstanceId id = 0; id <= table->m_highestId; ++id)
    if (T* object = dynamic_cast<T*>(table->GetObject(id)); object && match(*object)) found.push_back(object);
  return found;
}

// The id of the first game data type of class T that `match` takes; -1 when none does.
template <class T, class Match>
int16_t FindTypeId(Match match) {
  const cActiveObjectManager* types = cActiveObjectManager::GetInstance();
  for (int i = 0; i < types->GetTypeCount(); ++i)
    if (const T* type = dynamic_cast<const T*>(types->GetTypeAt(i)); type && match(*type)) return type->m_id;
  return -1;
}

// The free cell nearest `near` with a free circle of `radius` cells about it, searched within
// `search` cells of it; none (IsNone) when no such cell is there.
inline GridPos FreeCellNear(GridPos near, int16_t radius, int32_t search) {
  GridPos cell;
  cMapSystem::GetInstance()->FindFreeGrid(&cell, near, radius, search, nullptr, GridPos());
  return cell;
}

// An army of the type for the side on that cell; null when there is none or the army is not made.
inline cArmyInstance* ArmyNear(int16_t type, int16_t side, GridPos near, int16_t radius, int32_t search) {
  const GridPos cell = FreeCellNear(near, radius, search);
  return cell.IsNone() ? nullptr : cActiveObjectInstanceManager::GetInstance()->CreateArmyAt(type, side, cell, 0);
}
