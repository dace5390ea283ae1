// What the editor panes of a placed city, lair, village, site and portal share: the building
// kept by its instance id and looked up at each use, so a building deleted or replaced by an
// undo closes its pane rather than being written through a stale pointer; its option record
// found by a checked index; and an event handler that writes the widgets back and shows the
// result before it acts, so that a change takes effect at once.
#pragma once

#include <cstdint>
#include <vector>

#include "Game/Editor/cSimpleMenu.h"
#include "Game/Map/InstanceId.h"

class cBuildingInstance;
class cBuildingOptions;
class cDropList;
class cVorlMenu;

namespace building_editor {

// The placed building of that id; null when there is none.
cBuildingInstance* Find(InstanceId id);
// The building's option record; null when its index names none.
cBuildingOptions* RecordOf(const cBuildingInstance* building);

// Side items are the side numbers (index + 1) in decimal. race -1 lists every side the editor
// scenario has, 0 or 1 only the sides of that race.
void FillSides(cDropList* drop, int32_t race);
// The item of the side; none (and no selection) when the list lacks it.
void SelectSide(cDropList* drop, int32_t side);
// The side index of the selected item; -1 without a selection.
int32_t SelectedSide(const cDropList* drop);
bool HasSides(int32_t race);

// "str_title" shows the type's text; "drop_neutstr" offers the three strengths.
void ShowTitle(cVorlMenu* pane, int16_t typeId);
void FillStrength(cVorlMenu* pane);
// The owner check box and list: side 8 is no owner.
void ShowOwner(cVorlMenu* pane, int16_t owner);
// Reads the owner back into the record and hands the building to that side at once.
void ApplyOwner(cVorlMenu* pane, cBuildingOptions& record, cBuildingInstance& building);
// The radio of the mode checked, all active or all greyed.
void ShowModeRadios(cVorlMenu* pane, const char* const* radios, int count, int32_t mode, bool active);
// The first checked radio's position; the fallback when none is.
int32_t CheckedMode(cVorlMenu* pane, const char* const* radios, int count, int32_t fallback);
// Offers the types of the building's production options of building kind for the races,
// keeping each item's type id; greys the list and its button without an item or once the
// building holds as many attached buildings as it may.
void ShowAddList(cVorlMenu* pane, const char* dropName, const char* buttonName, const cBuildingInstance& building,
                 const int32_t* races, int raceCount, std::vector<int16_t>& types);
// Starts placing a site or portal of the chosen item's type that belongs to the building.
void StartAdding(cVorlMenu* pane, const char* dropName, const std::vector<int16_t>& types,
                 const cBuildingInstance& building);
// The buttons every building pane has: 55 leaves, 56 deletes the building (the building
// category then becomes categoryAfterDelete unless it is -1), eventsButton opens the building's
// events. The building must not be used after this returns.
void CommonAction(cVorlMenu* pane, cBuildingInstance& building, int32_t widget, int32_t eventsButton,
                  int32_t categoryAfterDelete);
// A site's or portal's random choice and events written back. A greyed choice is the owner's,
// not the building's own: its flag is kept.
void ApplyRandomChoice(cVorlMenu* pane, uint8_t& randomType, cBuildingOptions& record,
                       const cBuildingInstance& building);

}  // namespace building_editor

template <class T, class Record>
class cBuildingEditorPane : public cObjectEditorPane<T> {
public:
  cBuildingInstance* Target() const { return building_editor::Find(this->m_object); }
  Record* TargetRecord() const { return dynamic_cast<Record*>(building_editor::RecordOf(Target())); }
  int16_t OnOpen() override {
    if (!Target()) return this->Close();
    static_cast<T*>(this)->Refresh();
    return 0;
  }

protected:
  static int16_t Handle(cSimpleMenu<T>*, int32_t widget) {
    T* pane = T::HasInstance() ? T::GetInstance() : nullptr;
    if (!pane) return -1;
    cBuildingInstance* building = pane->Target();
    if (!building) {
      pane->Close();
      return -1;
    }
    pane->ApplyValues();
    pane->ShowValues();
    pane->Act(*building, widget);
    return 0;
  }
};

// A site's or portal's pane: whether its type is drawn at random, which its owner may decide
// (T::ShowValues), its events and its deletion.
template <class T, class Record>
class cRandomChoicePane : public cBuildingEditorPane<T, Record> {
public:
  enum : int32_t { kEventsButton = 57 };
  virtual void Refresh() {
    const Record* record = this->TargetRecord();
    if (!this->Target() || !record) return;
    building_editor::ShowTitle(this, record->m_typeId);
    static_cast<T*>(this)->ShowValues();
  }
  void ApplyValues() {
    cBuildingInstance* building = this->Target();
    Record* record = this->TargetRecord();
    if (building && record) building_editor::ApplyRandomChoice(this, record->m_randomType, *record, *building);
  }
  void Act(cBuildingInstance& building, int32_t widget) {
    building_editor::CommonAction(this, building, widget, kEventsButton, T::kCategoryAfterDelete);
  }
};
