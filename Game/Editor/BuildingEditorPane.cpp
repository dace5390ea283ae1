/*
 * Carries values between a placed building's option record and the widgets of its editor pane, and
 * performs the pane's buttons. The Show and Fill functions write the widgets; the Apply functions
 * read them back into the record and, for the owner, change the building too. Side lists store the
 * side number as item text, so a list filtered by race still leads back to the right side, whereas
 * the list of types to add relies on a vector kept parallel to its items.
 */
#include "Game/Editor/BuildingEditorPane.h"

#include <cstdio>
#include <cstdlib>

#include "Framework/Widgets/cDropList.h"
#include "Game/Editor/EditorWidgets.h"
#include "Game/Editor/cBuildingEvents.h"
#include "Game/Editor/cBuildingPane.h"
#include "Game/Editor/cEditorMain.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cMapObject.h"
#include "Game/GameData/cPortal.h"
#include "Game/GameData/cSite.h"
#include "Game/Objects/BuildingLookup.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cScenarioObjects.h"
#include "Game/Scenario/cBuildingOptions.h"
#include "Game/Scenario/cEditorScenarioData.h"

namespace building_editor {

namespace {
enum : int32_t { kLeave = 55, kDelete = 56 };
enum : int { kBuildingKind = 1 };
}  // namespace

cBuildingInstance* Find(InstanceId id) { return id < 0 ? nullptr : building_lookup::BuildingById(id); }

cBuildingOptions* RecordOf(const cBuildingInstance* building) {
  if (!building || !cEditorScenarioData::HasInstance()) return nullptr;
  const auto& records = cEditorScenarioData::GetInstance()->m_buildingOptions;
  const int16_t index = building->m_editorIndex;
  return index >= 0 && static_cast<size_t>(index) < records.size() ? records[static_cast<size_t>(index)].get()
                                                                   : nullptr;
}

bool HasSides(int32_t race) {
  const cEditorScenarioData* scenario = cEditorScenarioData::GetInstance();
  for (int16_t index = 0; index < 8; ++index) {
    const cSide* side = scenario->GetSide(index);
    if (side && (race < 0 || side->m_race == race)) return true;
  }
  return false;
}

void FillSides(cDropList* drop, int32_t race) {
  if (!drop) return;
  drop->Clear();
  const cEditorScenarioData* scenario = cEditorScenarioData::GetInstance();
  // Items keep the side's own number, so a race filter leaves gaps: if only sides 0 and 3 match,
  // the list holds "1" and "4" at positions 0 and 1.
  for (int16_t index = 0; index < 8; ++index) {
    const cSide* side = scenario->GetSide(index);
    if (!side || (race >= 0 && side->m_race != race)) continue;
    char number[8];
    std::snprintf(number, sizeof number, "%d", index + 1);
    drop->AddItem(number);
  }
}

void SelectSide(cDropList* drop, int32_t side) {
  if (!drop) return;
  char number[16];
  std::snprintf(number, sizeof number, "%d", static_cast<int>(side + 1));
  // Looked up by text because position and side index differ in a filtered list: side 3 is
  // searched as "4".
  drop->SetSelection(drop->FindItem(number));
}

int32_t SelectedSide(const cDropList* drop) {
  const int16_t at = drop ? drop->GetSelection() : -1;
  if (at < 0 || at >= drop->GetItemCount()) return -1;
  const char* text = drop->m_Items[at].GetText();
  // Undoes the + 1 of FillSides: "4" gives 3. Text without a leading number reads as 0 and so also
  // gives -1.
  return text ? std::atoi(text) - 1 : -1;
}

void ShowTitle(cVorlMenu* pane, int16_t typeId) {
  const cMapObject* type = cActiveObjectManager::GetInstance()->GetTypeById(typeId);
  const char* tag = type ? type->m_text.GetText() : nullptr;
  frontend::SetWidgetText(pane, "str_title", editor::Text(tag ? tag : ""));
}

void FillStrength(cVorlMenu* pane) {
  static const char* const kStrengths[] = {"[WEAK]", "[NORMAL]", "[STRONG]"};
  cDropList* drop = editor::FindDrop(pane, "drop_neutstr");
  editor::FillTags(drop, kStrengths, 3);
  if (drop) drop->SetSelection(0);
}

void ShowOwner(cVorlMenu* pane, int16_t owner) {
  const bool owned = owner != cScenarioData::kNeutralSide;
  editor::SetValue(pane, "chk_owner", owned ? 1 : 0);
  cDropList* drop = editor::FindDrop(pane, "drop_owner");
  editor::SetEnabled(pane, "drop_owner", owned);
  if (!drop) return;
  if (owned)
    SelectSide(drop, owner);
  else
    drop->SetSelection(-1);
}

void ApplyOwner(cVorlMenu* pane, cBuildingOptions& record, cBuildingInstance& building) {
  cDropList* drop = editor::FindDrop(pane, "drop_owner");
  int32_t owner = cScenarioData::kNeutralSide;
  if (editor::IsChecked(pane, "chk_owner") && drop) {
    // A box just ticked may have no selection yet, so the first listed side becomes the owner at
    // once; with an empty list the side stays -1 and the owner neutral.
    if (drop->GetSelection() < 0) drop->SetSelection(0);
    const int32_t side = SelectedSide(drop);
    if (side >= 0 && side < 8) owner = side;
  } else if (drop) {
    drop->SetSelection(-1);
  }
  record.m_owner = static_cast<int16_t>(owner);
  // The pane's handler applies the values on every widget event, so the building changes side only
  // when the owner really differs.
  if (building.m_side != owner) building.ChangeSide(static_cast<int16_t>(owner), -1, 1);
}

// A mode outside the list, such as -1 for an aligned building, checks no radio; CheckedMode then
// returns its fallback, so the stored mode survives.
void ShowModeRadios(cVorlMenu* pane, const char* const* radios, int count, int32_t mode, bool active) {
  for (int i = 0; i < count; ++i) {
    editor::SetValue(pane, radios[i], i == mode ? 1 : 0);
    editor::SetEnabled(pane, radios[i], active);
  }
}

int32_t CheckedMode(cVorlMenu* pane, const char* const* radios, int count, int32_t fallback) {
  for (int i = 0; i < count; ++i)
    if (editor::IsChecked(pane, radios[i])) return i;
  return fallback;
}

void ShowAddList(cVorlMenu* pane, const char* dropName, const char* buttonName, const cBuildingInstance& building,
                 const int32_t* races, int raceCount, std::vector<int16_t>& types) {
  cDropList* drop = editor::FindDrop(pane, dropName);
  // Emptied before the null test, so that a missing list leaves no type ids from an earlier call.
  types.clear();
  if (!drop) return;
  // Read before the list is emptied, because the pane refills it on each event. What is kept is a
  // position, not a type, and it falls back to 0 when the new list is shorter.
  const int16_t remembered = drop->GetSelection() < 0 ? 0 : drop->GetSelection();
  drop->Clear();
  const cActiveObjectManager* registry = cActiveObjectManager::GetInstance();
  for (int r = 0; r < raceCount; ++r) {
    ProductionOptionList options;
    building.GetProductionOptions(races[r], kBuildingKind, &options);
    for (const ProductionOption& option : options) {
      const int16_t id = static_cast<int16_t>(option.id & 0xFFFF);
      const cMapObject* type = registry->GetTypeById(id);
      // Skipping comes before both additions, so item n and types[n] always describe the same
      // type.
      if (!type || drop->GetItemCount() >= cDropList::kMaxItems) continue;
      const char* tag = type->m_text.GetText();
      drop->AddItem(editor::Text(tag ? tag : ""));
      types.push_back(id);
    }
  }
  const bool offered = !types.empty();
  if (offered) drop->SetSelection(remembered < drop->GetItemCount() ? remembered : 0);
  const bool room = building.m_attachedCount < building.m_values.maxBuildings[2];
  editor::SetEnabled(pane, dropName, offered && room);
  editor::SetEnabled(pane, buttonName, offered && room);
}

void StartAdding(cVorlMenu* pane, const char* dropName, const std::vector<int16_t>& types,
                 const cBuildingInstance& building) {
  const cDropList* drop = editor::FindDrop(pane, dropName);
  // The chosen id and the owner are taken before Close, so nothing is read from the pane or the
  // building afterwards.
  const int16_t id = editor::IdAt(types, drop ? drop->GetSelection() : -1);
  const InstanceId owner = building.m_id;
  pane->Close();
  const cMapObject* type = cActiveObjectManager::GetInstance()->GetTypeById(id);
  // An unknown type returns here, before the editor's building type, category or operation is
  // touched.
  if (!type) return;
  cEditorMain* core = cEditorMain::GetInstance();
  core->SetBuildingType(id);
  core->m_buildingCategory = dynamic_cast<const cPortal*>(type) ? cEditorMain::CATEGORY_PORTAL
                             : dynamic_cast<const cSite*>(type) ? cEditorMain::CATEGORY_SITE
                                                                : core->m_buildingCategory;
  core->SetBuildingOp(cEditorMain::BUILDING_ADD);
  core->m_editedBuilding = owner;
}

// Leaving and deleting both go on to open cBuildingPane; any other widget returns early, its
// values having been written by the pane's handler before this call.
void CommonAction(cVorlMenu* pane, cBuildingInstance& building, int32_t widget, int32_t eventsButton,
                  int32_t categoryAfterDelete) {
  if (widget == kLeave) {
    building.Deselect();
    pane->Close();
  } else if (widget == kDelete) {
    // Taken before the removal, so that the snapshot still contains the building.
    cEditorMain::GetInstance()->TakeSnapshot();
    cScenarioObjects(*cEditorScenarioData::GetInstance()).RemoveBuilding(building.m_id);
    // The building is gone from here on, so the code below relies on the widget id alone.
    pane->Close();
  } else {
    if (widget == eventsButton)
      if (cBuildingEvents* dialog = cBuildingEvents::GetInstance()) dialog->Show(building.m_id);
    return;
  }
  if (cBuildingPane* buildings = cBuildingPane::GetInstance()) buildings->Open(-1, -1);
  // After the pane is made: a pane made now lists its first kind and sets that kind's category.
  if (widget == kDelete && categoryAfterDelete >= 0)
    cEditorMain::GetInstance()->m_buildingCategory = categoryAfterDelete;
}

void ApplyRandomChoice(cVorlMenu* pane, uint8_t& randomType, cBuildingOptions& record,
                       const cBuildingInstance& building) {
  if (editor::IsActive(pane, "radio_random")) randomType = editor::IsChecked(pane, "radio_random");
  record.m_eventScripts = building.m_scripts;
}

}  // namespace building_editor
