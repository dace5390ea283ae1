// The city and lair panes differ only in the race their alignment lists, their age radios and
// the names of their attached-building widgets; the steps are one.
#pragma once

#include <cstdint>
#include <vector>

#include "Framework/Widgets/cDropList.h"
#include "Framework/Widgets/cScrollbar.h"
#include "Game/Editor/BuildingEditorPane.h"
#include "Game/Editor/EditorWidgets.h"
#include "Game/FrontEnd/OptionsWidgets.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/cBuildingOptions.h"

namespace building_editor {

template <class Record>
struct AlignedKind {
  int32_t race;  // of the sides the building may be aligned to
  const char* const* ageRadios;
  int ageRadioCount;
  int16_t Record::*count;  // of the attached buildings it may hold
  const char* countBar;
  const char* countText;
  const char* countTag;
  const char* addDrop;
  const char* addButton;
  int32_t addButtonId;
  int32_t eventsButtonId;
  int32_t categoryAfterDelete;
};

template <class Record>
void RefreshAligned(cVorlMenu* pane, const AlignedKind<Record>& kind, cBuildingInstance* building, Record* record) {
  if (!building || !record) return;
  ShowTitle(pane, record->m_typeId);
  FillSides(editor::FindDrop(pane, "drop_alignment"), kind.race);
  FillSides(editor::FindDrop(pane, "drop_owner"), -1);
  FillStrength(pane);
}

template <class Record>
void ShowAligned(cVorlMenu* pane, const AlignedKind<Record>& kind, cBuildingInstance* building, Record* record,
                 std::vector<int16_t>& addTypes) {
  if (!building || !record) return;
  const bool anySide = HasSides(-1);
  if (!anySide) record->m_owner = cScenarioData::kNeutralSide;
  editor::SetEnabled(pane, "chk_owner", anySide);
  ShowOwner(pane, record->m_owner);

  if (!HasSides(kind.race)) record->m_aligned = 0;
  editor::SetEnabled(pane, "chk_alignment", HasSides(kind.race));
  const bool aligned = record->m_aligned != 0;
  editor::SetValue(pane, "chk_alignment", aligned ? 1 : 0);
  cDropList* alignment = editor::FindDrop(pane, "drop_alignment");
  editor::SetEnabled(pane, "drop_alignment", aligned);
  if (aligned)
    SelectSide(alignment, record->m_alignedSide);
  else if (alignment)
    alignment->SetSelection(-1);
  // An aligned building takes its side's age: its own age choice does not apply.
  ShowModeRadios(pane, kind.ageRadios, kind.ageRadioCount, aligned ? -1 : record->m_typeMode, !aligned);
  editor::SetValue(pane, "chk_slcand", aligned ? record->m_startCandidate : 0);
  editor::SetEnabled(pane, "chk_slcand", aligned);

  const int16_t shown = record->*kind.count < 0 ? static_cast<int16_t>(6) : record->*kind.count;
  if (cScrollbar* bar = FindScrollbar(pane, kind.countBar)) {
    // A type that gives a smaller maximum than the stored count (or none) must not lower the
    // count by the mere opening of the pane: the bar reaches the stored count too.
    const int16_t most = building->m_values.maxBuildings[2];
    bar->SetRange(0, most > shown ? most : shown, -1);
    bar->SetValue(shown);
  }
  const FormatValue number = FormatValue::Int(shown);
  editor::ShowFormatted(pane, kind.countText, kind.countTag, &number, 1);
  const int32_t race = building->GetRace();
  ShowAddList(pane, kind.addDrop, kind.addButton, *building, &race, 1, addTypes);
}

template <class Record>
void ApplyAligned(cVorlMenu* pane, const AlignedKind<Record>& kind, cBuildingInstance* building, Record* record) {
  if (!building || !record) return;
  ApplyOwner(pane, *record, *building);
  record->m_aligned = editor::IsChecked(pane, "chk_alignment");
  cDropList* alignment = editor::FindDrop(pane, "drop_alignment");
  if (alignment && !record->m_aligned) alignment->SetSelection(-1);
  if (alignment && record->m_aligned && alignment->GetSelection() < 0) alignment->SetSelection(0);
  const int32_t side = SelectedSide(alignment);
  record->m_alignedSide = side < 0 ? static_cast<uint8_t>(cBuildingOptions::kNoSide) : static_cast<uint8_t>(side);
  record->m_startCandidate = editor::IsChecked(pane, "chk_slcand");
  record->m_typeMode = CheckedMode(pane, kind.ageRadios, kind.ageRadioCount, record->m_typeMode);
  record->*kind.count = static_cast<int16_t>(ScrollPosition(pane, kind.countBar, record->*kind.count));
  record->m_eventScripts = building->m_scripts;
}

}  // namespace building_editor

// A city's or lair's pane: T gives its kind's widgets and numbers as kKind.
template <class T, class Record>
class cAlignedBuildingPane : public cBuildingEditorPane<T, Record> {
public:
  // Fills the lists from the scenario's sides and shows the record.
  virtual void Refresh() {
    building_editor::RefreshAligned(this, T::kKind, this->Target(), this->TargetRecord());
    ShowValues();
  }
  void ShowValues() { building_editor::ShowAligned(this, T::kKind, this->Target(), this->TargetRecord(), m_addTypes); }
  void ApplyValues() { building_editor::ApplyAligned(this, T::kKind, this->Target(), this->TargetRecord()); }
  void Act(cBuildingInstance& building, int32_t widget) {
    if (widget == T::kKind.addButtonId)
      building_editor::StartAdding(this, T::kKind.addDrop, m_addTypes, building);
    else
      building_editor::CommonAction(this, building, widget, T::kKind.eventsButtonId, T::kKind.categoryAfterDelete);
  }
  // The type id of each item of the list of attached buildings to add.
  std::vector<int16_t> m_addTypes;
};
