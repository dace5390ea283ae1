/*
 * Edits one side of the scenario, picked by m_side, directly in the editor's model. A widget event
 * runs Apply, which copies the controls into the side, and then Refresh, which rebuilds the
 * controls from it, so that a changed race brings up its own list of civilisations or realms.
 * Refreshing first would put the old values back over the user's change. SetSide chooses the side
 * and opens the pane; with no side in the slot Refresh disables the drop lists and check boxes and
 * Apply writes nothing.
 */
#include "Game/Editor/cSidesPane.h"

#include "Framework/Widgets/cDropList.h"
#include "Game/Editor/EditorWidgets.h"
#include "Game/FrontEnd/OptionsWidgets.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Framework/Widgets/cListBox.h"
#include "Game/Editor/cSidesUsedPane.h"
#include "Game/GameData/cAgeManager.h"
#include "Game/Scenario/cEditorSide.h"

namespace {

enum : int32_t { kBackToSides = 405, kIgnoredA = 124, kIgnoredB = 125 };

const char* const kRaces[] = {"[MORTAL]", "[DEMON]"};
const char* const kResources[] = {"[FEW]", "[NORMAL]", "[MANY]", "[DEFAULT]"};
const char* const kUnits[] = {"[NONE]", "[FEW]", "[NORMAL]", "[MANY]", "[LEGION]"};
const char* const kTeams[] = {"1", "2", "3", "4", "5", "6", "7", "8"};
const char* const kDifficulties[] = {"[AIEASY]", "[AINORMAL]", "[AIHARD]", "[AIVERYHARD]", "[AIIMPOSSIBLE]"};
const char* const kSideDrops[] = {"drop_race", "drop_resources", "drop_units", "drop_team", "drop_diff"};
const char* const kSideChecks[] = {"chk_civrealmfixed", "chk_resourcelevelfixed", "chk_startingunitsfixed",
                                   "chk_teamnumberfixed"};

int16_t HandleSides(cSimpleMenu<cSidesPane>*, int32_t widget) {
  cSidesPane* pane = cSidesPane::HasInstance() ? cSidesPane::GetInstance() : nullptr;
  if (!pane) return -1;
  // Events of these two ids neither store nor rebuild anything.
  if (widget == kIgnoredA || widget == kIgnoredB) return 0;
  pane->Apply();
  pane->Refresh();
  if (widget == kBackToSides) {
    pane->Apply();
    pane->Close();
    if (cSidesUsedPane* used = cSidesUsedPane::GetInstance()) used->Open(-1, -1);
  }
  return 0;
}

// N comes from the array itself, so the count passed to FillTags follows the table; a missing list
// is skipped.
template <int N>
void Fill(cVorlMenu* menu, const char* name, const char* const (&tags)[N], int selected) {
  if (cDropList* drop = FindDropList(menu, name)) {
    editor::FillTags(drop, tags, N);
    drop->SetSelection(static_cast<int16_t>(selected));
  }
}

// An inactive widget gives the caller's fallback instead of whatever line it shows.
int32_t Choice(cVorlMenu* menu, const char* name, int32_t inactive) {
  return editor::IsActive(menu, name) ? DropChoice(menu, name, inactive) : inactive;
}

}  // namespace

cSidesPane::cSidesPane() { BuildAndRefresh("Assets\\Screens\\SidesPane.xml", &HandleSides); }

void cSidesPane::SetSide(int16_t side) {
  m_side = side;
  // An open pane shows the new side at once; opening shows it anyway.
  if (m_Open) Refresh();
  Open(-1, -1);
}

cEditorSide* cSidesPane::Side() const {
  // An index outside the slots gives null without asking the model; dynamic_cast gives null for an
  // empty slot as well.
  return m_side >= 0 && m_side < cScenarioData::kSideSlots
             ? dynamic_cast<cEditorSide*>(cEditorScenarioData::GetInstance()->GetSide(m_side))
             : nullptr;
}

void cSidesPane::Refresh() {
  if (!editor::EditorReady()) return;
  for (const char* name : kSideDrops)
    if (cDropList* drop = FindDropList(this, name)) drop->Clear();
  cListBox* list = editor::FindList(this, "list_civrealm");
  if (list) list->Clear();
  const cEditorSide* side = Side();
  if (!side) {
    for (const char* name : kSideChecks) {
      editor::SetEnabled(this, name, false);
      editor::SetValue(this, name, 0);
    }
    for (const char* name : kSideDrops) editor::SetEnabled(this, name, false);
    return;
  }
  const char* const lockChecks[] = {"chk_resourcelevelfixed", "chk_startingunitsfixed", "chk_teamnumberfixed"};
  // Runs parallel to lockChecks: entry i is the state of box i. The civilisation's box is handled
  // apart, further down.
  const uint8_t locks[] = {side->m_resourceLevelLocked, side->m_startingUnitsLocked, side->m_teamLocked};
  for (int i = 0; i < 3; ++i) {
    editor::SetEnabled(this, lockChecks[i], true);
    editor::SetValue(this, lockChecks[i], locks[i]);
  }
  for (const char* name : kSideDrops) editor::SetEnabled(this, name, true);
  Fill(this, "drop_resources", kResources, side->m_resourceLevel);
  Fill(this, "drop_units", kUnits, side->m_startingUnits);
  if (cDropList* drop = FindDropList(this, "drop_team")) {
    drop->Clear();
    for (const char* team : kTeams) drop->AddItem(team);
    drop->SetSelection(side->m_team);
  }
  Fill(this, "drop_diff", kDifficulties, side->m_aiLevel);
  Fill(this, "drop_race", kRaces, side->m_race != 0 ? 1 : 0);

  editor::SetEnabled(this, "chk_civrealmfixed", true);
  editor::SetValue(this, "chk_civrealmfixed", side->m_civilisationLocked);
  if (list) {
    // m_civilisation is an index into civilisations or realms depending on the race, so the list
    // is filled for that race before the line is selected.
    if (side->m_race == cSide::kMortal) {
      const cCivManager* civs = cCivManager::GetInstance();
      for (int i = 0; i < civs->GetCount(); ++i) list->AddLine(editor::Text(civs->Get(i)->text));
    } else {
      const cRealmManager* realms = cRealmManager::GetInstance();
      for (int i = 0; i < realms->GetCount(); ++i) list->AddLine(editor::Text(realms->Get(i)->text));
    }
    list->SetSelection(side->m_civilisation, true, false);
  }
  cSidesPane::ShowHeading(this, "str_heading", m_side);
}

void cSidesPane::Apply() {
  cEditorSide* side = Side();
  if (!side) return;
  side->m_civilisationLocked =
      editor::IsActive(this, "chk_civrealmfixed") && editor::IsChecked(this, "chk_civrealmfixed");
  // A mortal side's civilisation starts again from the first unless it is fixed; a demon side
  // keeps its realm, so switching a demon side to mortal keeps the index once.
  const cListBox* list = editor::FindList(this, "list_civrealm");
  // Uses the race from before this call, because the list on screen still holds that race's names;
  // with the new race, a mortal side just set to demon would take its civilisation's line as a
  // realm. A demon side on realm 2 set to mortal leaves here with 2, and the next Apply, finding
  // it mortal, makes it 0 unless fixed.
  if (side->m_civilisationLocked || side->m_race == cSide::kDemon)
    side->m_civilisation = list && list->GetSelection() >= 0 ? list->GetSelection() : 0;
  else
    side->m_civilisation = 0;
  side->m_race = Choice(this, "drop_race", 0);
  side->m_aiLevel = Choice(this, "drop_diff", 1);
  side->m_startingUnits = Choice(this, "drop_units", 2);
  side->m_resourceLevel = Choice(this, "drop_resources", 1);
  // An inactive team list puts the side in the team of its own index: side 3 gets 3, shown as 4.
  side->m_team = static_cast<uint8_t>(Choice(this, "drop_team", m_side));
  // An inactive box leaves these three locks as they were, while the civilisation's lock above
  // drops to false.
  if (editor::IsActive(this, "chk_teamnumberfixed"))
    side->m_teamLocked = editor::IsChecked(this, "chk_teamnumberfixed");
  if (editor::IsActive(this, "chk_resourcelevelfixed"))
    side->m_resourceLevelLocked = editor::IsChecked(this, "chk_resourcelevelfixed");
  if (editor::IsActive(this, "chk_startingunitsfixed"))
    side->m_startingUnitsLocked = editor::IsChecked(this, "chk_startingunitsfixed");
  cEditorScenarioData::GetInstance()->ValidateBuildingOwners();
}

void cSidesPane::ShowHeading(cVorlMenu* menu, const char* name, int side) {
  const FormatValue number = FormatValue::Int(side + 1);
  editor::ShowFormatted(menu, name, "[SIDEN]", &number, 1);
}
