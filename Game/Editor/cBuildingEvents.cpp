/*
 * Edits the script function names bound to one building's events, one text box per event slot.
 * Show stores the building's id, OnOpen fills the boxes from its scripts, and Confirm checks the
 * names before writing them back to the building and its scenario record. The building is looked
 * up again by id at each of these steps, so one removed in the meantime is noticed. The building
 * tool is idle while the dialog is open, and Leave returns it to editing.
 */
#include "Game/Editor/cBuildingEvents.h"

#include "Framework/Widgets/cEditor.h"
#include "Game/Editor/EditorWidgets.h"
#include "Game/Editor/cEditorMain.h"
#include "Game/Editor/cFlagEditorPane.h"
#include "Game/Editor/cZoneFunctionList.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/Objects/BuildingLookup.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/cBuildingOptions.h"
#include "Game/Scenario/cEditorScenarioData.h"

namespace {

// While the dialog is open the building tool neither adds, edits nor deletes.
enum : int32_t { kBuildingToolIdle = 3 };
enum : int16_t { kTab = 9, kEnter = 13 };

}  // namespace

// The position in this table is also the script slot and the widget id less kFirstBox, so
// reordering the names would bind functions to other events.
const char* const cBuildingEvents::kBoxes[kBoxCount] = {
    "oncreate_box",   "ondestroy_box",    "onconvert_box", "oncapture_box",    "onresearch_box",
    "ongarrison_box", "onungarrison_box", "onproduce_box", "ontakedamage_box", "onbuildattach_box"};

cBuildingEvents::cBuildingEvents() { Load("Assets\\Screens\\BuildingEvents.xml"); }

void cBuildingEvents::Show(InstanceId building) {
  // Stored before Open, because OnOpen reads the id to fill the boxes.
  m_building = building;
  Open(-1, -1);
}

int16_t cBuildingEvents::OnOpen() {
  if (cEditorMain::HasInstance()) cEditorMain::GetInstance()->SetBuildingOp(kBuildingToolIdle);
  if (const cBuildingInstance* building = building_lookup::BuildingById(m_building))
    for (int i = 0; i < kBoxCount; ++i) {
      const char* name = building->m_scripts.m_slots[i].GetFunction().GetText();
      frontend::SetWidgetText(this, kBoxes[i], name ? name : "");
    }
  return 0;
}

int16_t cBuildingEvents::OnEdit(int32_t source, int32_t) {
  // Widget ids 10 to 19 stand for boxes 0 to 9; edits from other widgets are ignored.
  if (source < kFirstBox || source >= kFirstBox + kBoxCount) return 0;
  const cEditor* box = dynamic_cast<cEditor*>(FindWidget(kBoxes[source - kFirstBox]));
  if (!box || (box->m_LastKey != kTab && box->m_LastKey != kEnter)) return 0;
  // The remainder wraps the focus round: id 10 leads to box 1, and id 19 gives (9 + 1) % 10 = 0,
  // the first box.
  frontend::BeginEdit(FindWidget(kBoxes[(source - kFirstBox + 1) % kBoxCount]));
  return 0;
}

int16_t cBuildingEvents::OnClick(int32_t source, int16_t, int16_t) {
  if (source == kCancel)
    Leave();
  else if (source == kConfirm && Confirm())
    Leave();
  return 0;
}

void cBuildingEvents::Leave() {
  Close();
  if (cEditorMain::HasInstance()) cEditorMain::GetInstance()->SetBuildingOp(cEditorMain::BUILDING_EDIT);
}

bool cBuildingEvents::IsValidScriptName(const char* box) { return IsPlainName(frontend::WidgetText(this, box)); }

bool cBuildingEvents::Confirm() {
  // All the boxes are checked before the first write, so one bad name cannot leave the building
  // half changed.
  for (const char* box : kBoxes)
    if (!IsValidScriptName(box)) {
      cFlagEditorPane::ShowPopup(editor::Text("[NAME_INVALID]"));
      return false;
    }
  cBuildingInstance* building = building_lookup::BuildingById(m_building);
  auto& records = cEditorScenarioData::GetInstance()->m_buildingOptions;
  // The record index comes from the building; a building whose record is gone writes nothing,
  // so the map and the scenario never disagree.
  if (!building || building->m_editorIndex < 0 || static_cast<size_t>(building->m_editorIndex) >= records.size() ||
      !records[static_cast<size_t>(building->m_editorIndex)])
    return false;
  for (int i = 0; i < kBoxCount; ++i) {
    ScriptCall& slot = building->m_scripts.m_slots[i];
    const int results = slot.GetResultCount();
    // Copied before the slot is overwritten. The new call is built from just a name and a result
    // count, so the old arguments have to be put back one by one.
    std::vector<ScriptValue> args = slot.GetArgs();
    slot = ScriptCall(frontend::WidgetText(this, kBoxes[i]), results);
    for (size_t a = 0; a < args.size(); ++a) slot.SetArg(static_cast<int>(a), args[a]);
  }
  // The whole script set is copied after the loop, so the record receives the finished names and
  // arguments.
  records[static_cast<size_t>(building->m_editorIndex)]->m_eventScripts = building->m_scripts;
  return true;
}
