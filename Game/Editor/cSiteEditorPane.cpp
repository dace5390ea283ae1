#include "Game/Editor/cSiteEditorPane.h"

#include "Game/Editor/EditorWidgets.h"
#include "Game/Editor/cEditorMain.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cVillageInstance.h"

namespace {

enum : int32_t { kEvents = 57 };
const char* const kRadios[] = {"radio_fixed", "radio_random"};

}  // namespace

cSiteEditorPane::cSiteEditorPane() { Build("Assets\\Screens\\SiteEditorPane.xml", &Handle); }

void cSiteEditorPane::Refresh() {
  const cSiteOptions* record = TargetRecord();
  if (!Target() || !record) return;
  building_editor::ShowTitle(this, record->m_typeId);
  ShowValues();
}

void cSiteEditorPane::ShowValues() {
  const cSiteOptions* record = TargetRecord();
  if (!Target() || !record) return;
  const cBuildingInstance* owner = record->m_parentId >= 0 && record->m_parentId <= cBuildingOptions::kMaxInstanceId
                                       ? building_editor::Find(record->m_parentId)
                                       : nullptr;
  const cBuildingOptions* ownerRecord = building_editor::RecordOf(owner);
  const auto* city = dynamic_cast<const cCityOptions*>(ownerRecord);
  const auto* village = dynamic_cast<const cVillageInstance*>(owner);
  // The owner decides where it draws every type at random, and a camp never does.
  if (city && city->m_typeMode == cCityOptions::kRandomOfAll)
    building_editor::ShowModeRadios(this, kRadios, 2, 1, false);
  else if (village && dynamic_cast<const cVillageOptions*>(ownerRecord) && village->IsCampType())
    building_editor::ShowModeRadios(this, kRadios, 2, 0, false);
  else
    building_editor::ShowModeRadios(this, kRadios, 2, record->m_randomType != 0 ? 1 : 0, true);
}

// A greyed choice is the owner's, not the site's: the site's own flag is kept.
void cSiteEditorPane::ApplyValues() {
  cBuildingInstance* building = Target();
  cSiteOptions* record = TargetRecord();
  if (!building || !record) return;
  if (editor::IsActive(this, "radio_random")) record->m_randomType = editor::IsChecked(this, "radio_random");
  record->m_eventScripts = building->m_scripts;
}

void cSiteEditorPane::Act(cBuildingInstance& building, int32_t widget) {
  building_editor::CommonAction(this, building, widget, kEvents, cEditorMain::CATEGORY_CITY);
}
