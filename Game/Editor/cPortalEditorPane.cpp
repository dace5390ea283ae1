#include "Game/Editor/cPortalEditorPane.h"

#include "Game/Editor/EditorWidgets.h"
#include "Game/Editor/cEditorMain.h"
#include "Game/Objects/cBuildingInstance.h"

namespace {

enum : int32_t { kEvents = 57 };
const char* const kRadios[] = {"radio_fixed", "radio_random"};

}  // namespace

cPortalEditorPane::cPortalEditorPane() { Build("Assets\\Screens\\PortalEditorPane.xml", &Handle); }

void cPortalEditorPane::Refresh() {
  const cPortalOptions* record = TargetRecord();
  if (!Target() || !record) return;
  building_editor::ShowTitle(this, record->m_typeId);
  ShowValues();
}

void cPortalEditorPane::ShowValues() {
  const cPortalOptions* record = TargetRecord();
  if (!Target() || !record) return;
  const auto* lair = dynamic_cast<const cLairOptions*>(
      building_editor::RecordOf(record->m_parentId >= 0 ? building_editor::Find(record->m_parentId) : nullptr));
  if (lair && lair->m_typeMode == cLairOptions::kRandomType)
    building_editor::ShowModeRadios(this, kRadios, 2, 1, false);
  else
    building_editor::ShowModeRadios(this, kRadios, 2, record->m_randomType != 0 ? 1 : 0, true);
}

void cPortalEditorPane::ApplyValues() {
  cBuildingInstance* building = Target();
  cPortalOptions* record = TargetRecord();
  if (!building || !record) return;
  if (editor::IsActive(this, "radio_random")) record->m_randomType = editor::IsChecked(this, "radio_random");
  record->m_eventScripts = building->m_scripts;
}

void cPortalEditorPane::Act(cBuildingInstance& building, int32_t widget) {
  building_editor::CommonAction(this, building, widget, kEvents, cEditorMain::CATEGORY_LAIR);
}
