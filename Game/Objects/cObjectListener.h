// What the player's side of the program hears of the live objects: the HUD's panels follow the
// selection, the camera shakes where a building comes down, damage shows as numbers, notices
// reach the notification panel, and the camera's fading lets go of an object that left the map.
// The objects own the list and call it; they name none of its listeners, which the application
// registers in one place when it starts (the game's static objects) and takes off when it ends.
#pragma once

#include <cstdint>

#include "Framework/Base/ListenerList.h"

class cBuildingInstance;
class cMapObjectActiveInstance;
class cMapObjectInstance;
struct GridPos;

class cObjectListener {
public:
  virtual ~cObjectListener() = default;
  // The selection or the state of a selected object changed: shown anew at the next update.
  virtual void SelectionChanged() {}
  // The selected unit's abilities may have changed (spells, promotion, commander).
  virtual void UnitAbilitiesChanged() {}
  // The building selected alone (null: none), and whether the local side owns it.
  virtual void BuildingSelected(cBuildingInstance* /*building*/, bool /*own*/) {}
  // The city or village the pointer is over, or the one selected (null: none).
  virtual void CityShown(cMapObjectActiveInstance* /*building*/) {}
  // A building that is destroyed on death came down.
  virtual void BuildingDestroyed(const cBuildingInstance& /*building*/) {}
  // A selected object that lives on lost life: its bars, not the whole selection, are shown anew.
  virtual void SelectedDamaged() {}
  // An object took damage it shows as a number.
  virtual void DamageShown(cMapObjectActiveInstance* /*object*/, int16_t /*amount*/) {}
  // A notice for the local player, tied to a map cell or not (null).
  virtual void NoticePosted(const char* /*text*/, const GridPos* /*cell*/) {}
  // An object left the map: nothing that kept it may touch it again.
  virtual void ObjectLeftMap(cMapObjectInstance* /*object*/) {}
  // A building began (shown) or ended its repair: the sign over it shows while it lasts.
  virtual void RepairSignShown(cBuildingInstance& /*building*/, bool /*shown*/) {}
};

// The list is fixed once the application has started, so calling it allocates nothing.
class cObjectListeners : public ListenerList<cObjectListener> {
public:
  static void SelectionChanged();
  static void UnitAbilitiesChanged();
  static void BuildingSelected(cBuildingInstance* building, bool own);
  static void CityShown(cMapObjectActiveInstance* building);
  static void BuildingDestroyed(const cBuildingInstance& building);
  static void SelectedDamaged();
  static void DamageShown(cMapObjectActiveInstance* object, int16_t amount);
  static void NoticePosted(const char* text, const GridPos* cell);
  static void ObjectLeftMap(cMapObjectInstance* object);
  static void RepairSignShown(cBuildingInstance& building, bool shown);
};
