/*
 * Turns the side checkboxes into the set of sides the scenario has. Any event in the pane first
 * writes the checkboxes into the scenario model (Apply) and then reads the model back into the
 * widgets (Refresh), so the pane ends up showing what the model holds. A side's own button also
 * closes the pane and hands that side to the sides pane.
 */
#include "Game/Editor/cSidesUsedPane.h"

#include <cstdio>

#include "Framework/Widgets/cDropList.h"
#include "Game/Editor/EditorWidgets.h"
#include "Game/FrontEnd/OptionsWidgets.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Editor/cSidesPane.h"

namespace {

// The button ids run on from here by side, so widget 503 means side 3.
enum : int32_t { kFirstSideButton = 500 };

int16_t HandleSidesUsed(cSimpleMenu<cSidesUsedPane>*, int32_t widget) {
  cSidesUsedPane* pane = cSidesUsedPane::GetInstance();
  if (!pane) return -1;
  // Apply has to come first: Refresh sets the checkboxes from the model and would wipe out the
  // user's change.
  pane->Apply();
  pane->Refresh();
  if (widget >= kFirstSideButton && widget < kFirstSideButton + cScenarioData::kSideSlots) {
    pane->Close();
    if (cSidesPane* sides = cSidesPane::GetInstance()) sides->SetSide(static_cast<int16_t>(widget - kFirstSideButton));
  }
  return 0;
}

}  // namespace

cSidesUsedPane::cSidesUsedPane() { BuildAndRefresh("Assets\\Screens\\SidesUsedPane.xml", &HandleSidesUsed); }

void cSidesUsedPane::Refresh() {
  if (!editor::EditorReady()) return;
  cEditorScenarioData* model = cEditorScenarioData::GetInstance();
  char check[32], button[32];
  for (int side = 0; side < cScenarioData::kSideSlots; ++side) {
    std::snprintf(check, sizeof check, "check_side%d", side);
    std::snprintf(button, sizeof button, "butt_modside%d", side);
    const bool exists = model->GetSide(static_cast<int16_t>(side)) != nullptr;
    editor::SetValue(this, check, exists ? 1 : 0);
    editor::SetEnabled(this, check, true);
    cSidesPane::ShowHeading(this, check, side);
    editor::SetEnabled(this, button, exists);
  }
}

void cSidesUsedPane::Apply() {
  cEditorScenarioData* model = cEditorScenarioData::GetInstance();
  char check[32];
  for (int16_t side = 0; side < cScenarioData::kSideSlots; ++side) {
    std::snprintf(check, sizeof check, "check_side%d", side);
    // Without this skip, a side whose checkbox the screen lacks could read as unchecked and be
    // deleted.
    if (!FindWidget(check)) continue;
    const bool wanted = editor::ValueOf(this, check, 0) != 0;
    if (!wanted) {
      if (model->GetSide(side)) model->DeleteSide(side);
      // Runs for every unchecked side, even one that was already absent.
      model->ValidateBuildingOwners();
    } else if (!model->GetSide(side)) {
      model->CreateSide(side);
    }
  }
}
