#include "Game/Objects/cObjectListener.h"

#include <algorithm>

std::vector<cObjectListener*>& cObjectListeners::List() {
  static std::vector<cObjectListener*> listeners;
  return listeners;
}

void cObjectListeners::Add(cObjectListener* listener) {
  std::vector<cObjectListener*>& list = List();
  if (listener && std::find(list.begin(), list.end(), listener) == list.end()) list.push_back(listener);
}

void cObjectListeners::Remove(cObjectListener* listener) {
  std::vector<cObjectListener*>& list = List();
  list.erase(std::remove(list.begin(), list.end(), listener), list.end());
}

void cObjectListeners::SelectionChanged() {
  for (cObjectListener* listener : List()) listener->SelectionChanged();
}

void cObjectListeners::UnitAbilitiesChanged() {
  for (cObjectListener* listener : List()) listener->UnitAbilitiesChanged();
}

void cObjectListeners::BuildingSelected(cBuildingInstance* building, bool own) {
  for (cObjectListener* listener : List()) listener->BuildingSelected(building, own);
}

void cObjectListeners::CityShown(cMapObjectActiveInstance* building) {
  for (cObjectListener* listener : List()) listener->CityShown(building);
}

void cObjectListeners::BuildingDestroyed(const cBuildingInstance& building) {
  for (cObjectListener* listener : List()) listener->BuildingDestroyed(building);
}

void cObjectListeners::DamageShown(cMapObjectActiveInstance* object, int16_t amount) {
  for (cObjectListener* listener : List()) listener->DamageShown(object, amount);
}

void cObjectListeners::NoticePosted(const char* text, const GridPos* cell) {
  for (cObjectListener* listener : List()) listener->NoticePosted(text, cell);
}

void cObjectListeners::ObjectLeftMap(cMapObjectInstance* object) {
  for (cObjectListener* listener : List()) listener->ObjectLeftMap(object);
}

void cObjectListeners::RepairSignShown(cBuildingInstance& building, bool shown) {
  for (cObjectListener* listener : List()) listener->RepairSignShown(building, shown);
}
