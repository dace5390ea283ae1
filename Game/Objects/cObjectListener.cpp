/*
 * Passes each event of the live objects on to the registered listeners. Every method hands its
 * arguments unchanged to Each, inherited from ListenerList, with a lambda that calls the method of
 * the same name on one listener; a listener that does not override it runs the empty default body.
 * Nothing comes back to the caller. A new event needs three matching parts: the virtual method,
 * the static one and the forwarding here.
 */
#include "Game/Objects/cObjectListener.h"

void cObjectListeners::SelectionChanged() {
  Each([&](cObjectListener& listener) { listener.SelectionChanged(); });
}

void cObjectListeners::UnitAbilitiesChanged() {
  Each([&](cObjectListener& listener) { listener.UnitAbilitiesChanged(); });
}

void cObjectListeners::BuildingSelected(cBuildingInstance* building, bool own) {
  Each([&](cObjectListener& listener) { listener.BuildingSelected(building, own); });
}

void cObjectListeners::CityShown(cMapObjectActiveInstance* building) {
  Each([&](cObjectListener& listener) { listener.CityShown(building); });
}

void cObjectListeners::BuildingDestroyed(const cBuildingInstance& building) {
  Each([&](cObjectListener& listener) { listener.BuildingDestroyed(building); });
}

void cObjectListeners::SelectedDamaged() {
  Each([&](cObjectListener& listener) { listener.SelectedDamaged(); });
}

void cObjectListeners::DamageShown(cMapObjectActiveInstance* object, int16_t amount) {
  Each([&](cObjectListener& listener) { listener.DamageShown(object, amount); });
}

void cObjectListeners::NoticePosted(const char* text, const GridPos* cell) {
  Each([&](cObjectListener& listener) { listener.NoticePosted(text, cell); });
}

void cObjectListeners::ObjectLeftMap(cMapObjectInstance* object) {
  Each([&](cObjectListener& listener) { listener.ObjectLeftMap(object); });
}

void cObjectListeners::RepairSignShown(cBuildingInstance& building, bool shown) {
  Each([&](cObjectListener& listener) { listener.RepairSignShown(building, shown); });
}
