/*
 * Shows and edits the record of one placed village or camp. Refresh sets up the title, the owner
 * list and the strength and then calls ShowValues for the current settings; ApplyValues goes the
 * other way, from the widgets into the record, and Act answers the buttons. The first three look
 * up the building and its record anew and do nothing when either is missing.
 */
#include "Game/Editor/cVillageEditorPane.h"

#include "Game/Editor/EditorWidgets.h"
#include "Game/Editor/cEditorMain.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cVillageInstance.h"

namespace {

enum : int32_t { kAddSite = 59, kEvents = 57 };
// The position is the value of m_typeMode, so a new order here would change what stored records
// mean.
const char* const kAgeRadios[] = {"radio_fixed", "radio_randomage", "radio_randomall"};
const int32_t kVillageRaces[] = {0, 1};

}  // namespace

cVillageEditorPane::cVillageEditorPane() { Build("Assets\\Screens\\VillageEditorPane.xml", &Handle); }

void cVillageEditorPane::Refresh() {
  const cVillageOptions* record = TargetRecord();
  if (!Target() || !record) return;
  building_editor::ShowTitle(this, record->m_typeId);
  building_editor::FillSides(editor::FindDrop(this, "drop_owner"), -1);
  building_editor::FillStrength(this);
  ShowValues();
}

void cVillageEditorPane::ShowValues() {
  cBuildingInstance* building = Target();
  const cVillageOptions* record = TargetRecord();
  if (!building || !record) return;
  building_editor::ShowOwner(this, record->m_owner);
  // A camp is hired as it stands: its type is never drawn at random.
  const auto* village = dynamic_cast<const cVillageInstance*>(building);
  const bool camp = village && village->IsCampType();
  building_editor::ShowModeRadios(this, kAgeRadios, 3, record->m_typeMode, true);
  // Set after ShowModeRadios, so that call cannot undo the lock for a camp.
  editor::SetEnabled(this, "radio_randomage", !camp);
  editor::SetEnabled(this, "radio_randomall", !camp);
  building_editor::ShowAddList(this, "drop_sites", "butt_addsite", *building, kVillageRaces, 2, m_siteTypes);
}

void cVillageEditorPane::ApplyValues() {
  cBuildingInstance* building = Target();
  cVillageOptions* record = TargetRecord();
  if (!building || !record) return;
  building_editor::ApplyOwner(this, *record, *building);
  record->m_typeMode = building_editor::CheckedMode(this, kAgeRadios, 3, record->m_typeMode);
  // The record takes over the building's present scripts whenever the values are applied.
  record->m_eventScripts = building->m_scripts;
}

// Adding a site reads m_siteTypes as ShowValues last passed it to the list, so ShowValues must
// have run before.
void cVillageEditorPane::Act(cBuildingInstance& building, int32_t widget) {
  if (widget == kAddSite)
    building_editor::StartAdding(this, "drop_sites", m_siteTypes, building);
  else
    building_editor::CommonAction(this, building, widget, kEvents, -1);
}
