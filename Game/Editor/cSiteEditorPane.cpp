/*
 * Shows whether a placed site's type is fixed or drawn at random. ShowValues goes from the site's
 * record to its parent building and on to that building's record, because a city or a camp can
 * settle the matter for its sites; otherwise the site's own setting counts.
 */
#include "Game/Editor/cSiteEditorPane.h"

#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cVillageInstance.h"

namespace {
// The position is the mode handed to ShowModeRadios: 0 is fixed, 1 is random.
const char* const kSiteRadios[] = {"radio_fixed", "radio_random"};
}  // namespace

cSiteEditorPane::cSiteEditorPane() { Build("Assets\\Screens\\SiteEditorPane.xml", &Handle); }

void cSiteEditorPane::ShowValues() {
  const cSiteOptions* record = TargetRecord();
  if (!Target() || !record) return;
  // A parent id outside 0 to kMaxInstanceId is not looked up and leaves the owner null, so the
  // village case cannot apply.
  const cBuildingInstance* owner = record->m_parentId >= 0 && record->m_parentId <= cBuildingOptions::kMaxInstanceId
                                       ? building_editor::Find(record->m_parentId)
                                       : nullptr;
  const cBuildingOptions* ownerRecord = building_editor::RecordOf(owner);
  const auto* city = dynamic_cast<const cCityOptions*>(ownerRecord);
  const auto* village = dynamic_cast<const cVillageInstance*>(owner);
  // The owner decides where it draws every type at random, and a camp never does.
  if (city && city->m_typeMode == cCityOptions::kRandomOfAll)
    building_editor::ShowModeRadios(this, kSiteRadios, 2, 1, false);
  else if (village && dynamic_cast<const cVillageOptions*>(ownerRecord) && village->IsCampType())
    building_editor::ShowModeRadios(this, kSiteRadios, 2, 0, false);
  else
    building_editor::ShowModeRadios(this, kSiteRadios, 2, record->m_randomType != 0 ? 1 : 0, true);
}
