// The sides used, sides and settings panes.
#include "Framework/Widgets/cDropList.h"
#include "Framework/Widgets/cListBox.h"
#include "Game/Editor/EditorWidgets.h"
#include "Game/Editor/cEditorMain.h"
#include "Game/Editor/cEnvironmentPane.h"
#include "Game/Editor/cSettingsPane.h"
#include "Game/Editor/cSidesPane.h"
#include "Game/Editor/cSidesUsedPane.h"
#include "Game/FrontEnd/OptionsWidgets.h"
#include "Game/GameData/cAgeManager.h"
#include "Game/Input/cEditorInputHandler.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Scenario/cEditorSide.h"

namespace {

// A side button's id is kFirstSideButton plus the slot: 503 stands for slot 3.
enum : int32_t { kFirstSideButton = 500, kBackToSides = 405, kIgnoredA = 124, kIgnoredB = 125, kEnvironment = 50 };

cEditorScenarioData* Model() { return cEditorScenarioData::GetInstance(); }

// Both Refresh methods ask this first and leave the controls alone until the input handler and the
// main object are there.
bool EditorReady() { return cEditorInputHandler::GetInstance() && cEditorMain::GetInstance(); }

// Slots count from 0 and headings from 1, so slot 0 reads as 1. The check boxes of the sides-used
// pane are labelled this way too.
void ShowSideHeading(cVorlMenu* menu, const char* name, int side) {
  const FormatValue number = FormatValue::Int(side + 1);
  editor::ShowFormatted(menu, name, "[SIDEN]", &number, 1);
}

// The array reference lets the compiler deduce N, so a longer table needs no change here. Filling
// comes before selecting because the line must exist.
template <int N>
void Fill(cVorlMenu* menu, const char* name, const char* const (&tags)[N], int selected) {
  if (cDropList* drop = FindDropList(menu, name)) {
    editor::FillTags(drop, tags, N);
    drop->SetSelection(static_cast<int16_t>(selected));
  }
}

int32_t Choice(cVorlMenu* menu, const char* name, int32_t inactive) {
  return editor::IsActive(menu, name) ? DropChoice(menu, name, inactive) : inactive;
}

// Folds any non-zero widget value to 1, so the flags written into the model are exactly 0 or 1.
uint8_t Checked(cVorlMenu* menu, const char* name) { return editor::ValueOf(menu, name, 0) != 0 ? 1 : 0; }

// --- Sides used ---------------------------------------------------------------------------

int16_t HandleSidesUsed(cSimpleMenu<cSidesUsedPane>*, int32_t widget) {
  cSidesUsedPane* pane = cSidesUsedPane::GetInstance();
  if (!pane) return -1;
  // Apply comes first: Refresh sets the boxes from the model and would undo the click. Running
  // both also enables the button of a side that was just ticked.
  pane->Apply();
  pane->Refresh();
  // The upper bound is exclusive, so only ids of real slots pass and the subtraction gives SetSide
  // an index in range.
  if (widget >= kFirstSideButton && widget < kFirstSideButton + cScenarioData::kSideSlots) {
    pane->Close();
    if (cSidesPane* sides = cSidesPane::GetInstance()) sides->SetSide(static_cast<int16_t>(widget - kFirstSideButton));
  }
  return 0;
}

// --- One side -------------------------------------------------------------------------------

const char* const kRaces[] = {"[MORTAL]", "[DEMON]"};
// A tag's position is the number stored in the side, so [NORMAL] is 1 here but 2 in the units
// below, which begin with [NONE].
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
  if (widget == kIgnoredA || widget == kIgnoredB) return 0;
  // Stored first and redrawn after, so a race just chosen decides whether the redraw lists
  // civilisations or realms.
  pane->Apply();
  pane->Refresh();
  if (widget == kBackToSides) {
    pane->Apply();
    pane->Close();
    if (cSidesUsedPane* used = cSidesUsedPane::GetInstance()) used->Open(-1, -1);
  }
  return 0;
}

// --- Settings -------------------------------------------------------------------------------

const char* const kVictories[] = {"[ANNIHILATION]", "[KINGOFTHEHILL]", "[DIEDIABLO]", "[DOMINATION]"};
const char* const kStrengths[] = {"[WEAK]", "[NORMAL]", "[STRONG]"};
const char* const kSetups[] = {"[LOW]", "[MEDIUM]", "[HIGH]"};

// The check boxes of the rules, each with its byte of the model.
struct RuleCheck {
  const char* name;
  uint8_t cEditorScenarioData::*field;
};
// ShowRules reads and Apply writes through the same rows, so a box added here is covered both
// ways.
const RuleCheck kRuleChecks[] = {
    {"chk_fogofwar", &cEditorScenarioData::m_fogOfWar},
    {"chk_hiddenmap", &cEditorScenarioData::m_hiddenMap},
    {"chk_airesigns", &cEditorScenarioData::m_aiResigns},
    {"chk_sharevisibility", &cEditorScenarioData::m_alliedVisionShared},
    {"chk_victoryfixed", &cEditorScenarioData::m_victoryFixed},
    {"chk_agefixed", &cEditorScenarioData::m_ageFixed},
    {"chk_neutralstrengthfixed", &cEditorScenarioData::m_neutralStrengthFixed},
    {"chk_resourcesetupfixed", &cEditorScenarioData::m_resourceSetupFixed},
    {"chk_fogofwarfixed", &cEditorScenarioData::m_fogOfWarFixed},
    {"chk_hiddenmapfixed", &cEditorScenarioData::m_hiddenMapFixed},
    {"chk_airesignsfixed", &cEditorScenarioData::m_aiResignsFixed},
};

int16_t HandleSettings(cSimpleMenu<cSettingsPane>*, int32_t widget) {
  cSettingsPane* pane = cSettingsPane::HasInstance() ? cSettingsPane::GetInstance() : nullptr;
  if (!pane) return -1;
  if (widget == kEnvironment) {
    // Every change was written as it was made.
    pane->Close();
    if (cEnvironmentPane* environment = cEnvironmentPane::GetInstance()) environment->Open(-1, -1);
    return 0;
  }
  pane->Apply();
  return 0;
}

}  // namespace

// --- Sides used ---------------------------------------------------------------------------

cSidesUsedPane::cSidesUsedPane() {
  Build("Assets\\Screens\\SidesUsedPane.xml", &HandleSidesUsed);
  Refresh();
}

int16_t cSidesUsedPane::OnOpen() {
  Refresh();
  return 0;
}

void cSidesUsedPane::Refresh() {
  if (!EditorReady()) return;
  cEditorScenarioData* model = Model();
  // The longest name, butt_modside with any 32-bit number and the closing zero, takes 24 bytes, so
  // 32 is enough.
  char check[32], button[32];
  for (int side = 0; side < cScenarioData::kSideSlots; ++side) {
    std::snprintf(check, sizeof check, "check_side%d", side);
    std::snprintf(button, sizeof button, "butt_modside%d", side);
    const bool exists = model->GetSide(static_cast<int16_t>(side)) != nullptr;
    editor::SetValue(this, check, exists ? 1 : 0);
    editor::SetEnabled(this, check, true);
    ShowSideHeading(this, check, side);
    editor::SetEnabled(this, button, exists);
  }
}

void cSidesUsedPane::Apply() {
  cEditorScenarioData* model = Model();
  char check[32];
  for (int16_t side = 0; side < cScenarioData::kSideSlots; ++side) {
    std::snprintf(check, sizeof check, "check_side%d", side);
    // A box missing from the layout leaves its slot alone; if it counted as unticked, the side in
    // that slot would be deleted.
    if (!FindWidget(check)) continue;
    const bool wanted = editor::ValueOf(this, check, 0) != 0;
    if (!wanted) {
      // Unticking deletes the side during this very event. The owner check below runs for each
      // unticked slot, even one that was empty before.
      if (model->GetSide(side)) model->DeleteSide(side);
      model->ValidateBuildingOwners();
    } else if (!model->GetSide(side)) {
      // Only an empty slot gets a new side. A ticked side that exists is not touched, which
      // matters because HandleSidesUsed runs Apply for clicks on other widgets too.
      model->CreateSide(side);
    }
  }
}

// --- One side -------------------------------------------------------------------------------

cSidesPane::cSidesPane() {
  Build("Assets\\Screens\\SidesPane.xml", &HandleSides);
  Refresh();
}

int16_t cSidesPane::OnOpen() {
  Refresh();
  return 0;
}

// An index outside the slots is stored as it is; Side() then gives null and Refresh disables the
// controls.
void cSidesPane::SetSide(int16_t side) {
  m_side = side;
  // An open pane shows the new side at once; opening shows it anyway.
  if (m_Open) Refresh();
  Open(-1, -1);
}

cEditorSide* cSidesPane::Side() const {
  // The range test keeps a bad index from reaching the model; for an empty slot the cast of a null
  // pointer is null again.
  return m_side >= 0 && m_side < cScenarioData::kSideSlots ? dynamic_cast<cEditorSide*>(Model()->GetSide(m_side))
                                                           : nullptr;
}

void cSidesPane::Refresh() {
  if (!EditorReady()) return;
  // Cleared before the side is looked up, so a missing side leaves empty lists and not the entries
  // of the last one.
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
  // Same order as lockChecks, entry for entry; reordering one array alone would show a lock in
  // another's box.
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
    // Team 3 selects the fourth line, labelled 4.
    drop->SetSelection(side->m_team);
  }
  Fill(this, "drop_diff", kDifficulties, side->m_aiLevel);
  Fill(this, "drop_race", kRaces, side->m_race != 0 ? 1 : 0);

  editor::SetEnabled(this, "chk_civrealmfixed", true);
  editor::SetValue(this, "chk_civrealmfixed", side->m_civilisationLocked);
  if (list) {
    // The one index m_civilisation counts civilisations for a mortal side and realms otherwise, so
    // the names must match the side's race before the line is selected.
    if (side->m_race == cSide::kMortal) {
      const cCivManager* civs = cCivManager::GetInstance();
      for (int i = 0; i < civs->GetCount(); ++i) list->AddLine(editor::Text(civs->Get(i)->text));
    } else {
      const cRealmManager* realms = cRealmManager::GetInstance();
      for (int i = 0; i < realms->GetCount(); ++i) list->AddLine(editor::Text(realms->Get(i)->text));
    }
    list->SetSelection(side->m_civilisation, true, false);
  }
  ShowSideHeading(this, "str_heading", m_side);
}

void cSidesPane::Apply() {
  cEditorSide* side = Side();
  if (!side) return;
  // An inactive box counts as not fixed here, unlike the three locks further down, which keep
  // their value.
  side->m_civilisationLocked = editor::IsActive(this, "chk_civrealmfixed") && Checked(this, "chk_civrealmfixed");
  // A mortal side's civilisation starts again from the first unless it is fixed; a demon side
  // keeps its realm, so switching a demon side to mortal keeps the index once.
  const cListBox* list = editor::FindList(this, "list_civrealm");
  // The race tested is the one the list was filled for, as m_race is only replaced below. An
  // unfixed mortal side set to demon therefore starts at realm 0, not at its old civilisation's
  // line; a demon side on realm 2 set to mortal keeps 2 until the next Apply.
  if (side->m_civilisationLocked || side->m_race == cSide::kDemon)
    side->m_civilisation = list && list->GetSelection() >= 0 ? list->GetSelection() : 0;
  else
    side->m_civilisation = 0;
  side->m_race = Choice(this, "drop_race", 0);
  side->m_aiLevel = Choice(this, "drop_diff", 1);
  side->m_startingUnits = Choice(this, "drop_units", 2);
  side->m_resourceLevel = Choice(this, "drop_resources", 1);
  // With the team list inactive each side gets a team of its own, its slot number: slot 3 stores
  // 3.
  side->m_team = static_cast<uint8_t>(Choice(this, "drop_team", m_side));
  if (editor::IsActive(this, "chk_teamnumberfixed")) side->m_teamLocked = Checked(this, "chk_teamnumberfixed");
  if (editor::IsActive(this, "chk_resourcelevelfixed"))
    side->m_resourceLevelLocked = Checked(this, "chk_resourcelevelfixed");
  if (editor::IsActive(this, "chk_startingunitsfixed"))
    side->m_startingUnitsLocked = Checked(this, "chk_startingunitsfixed");
  Model()->ValidateBuildingOwners();
}

// --- Settings -------------------------------------------------------------------------------

cSettingsPane::cSettingsPane() {
  Build("Assets\\Screens\\SettingsPane.xml", &HandleSettings);
  FillLists();
}

int16_t cSettingsPane::OnOpen() {
  // Filling must precede ShowRules, which selects lines by number in these lists.
  FillLists();
  ShowRules();
  return 0;
}

void cSettingsPane::FillLists() {
  // The counts 4, 3 and 3 repeat the table sizes by hand, so a tag added to a table needs its
  // number raised here.
  editor::FillTags(FindDropList(this, "drop_victory"), kVictories, 4);
  if (cDropList* ages = FindDropList(this, "drop_age")) {
    ages->Clear();
    const cAgeManager* list = cAgeManager::GetInstance();
    // Lines follow the manager's order, which makes a line equal to the age index kept in m_age.
    for (int i = 0; i < list->GetCount(); ++i) ages->AddItem(editor::Text(list->Get(i)->text));
  }
  editor::FillTags(FindDropList(this, "drop_neutralstrength"), kStrengths, 3);
  editor::FillTags(FindDropList(this, "drop_resourcesetup"), kSetups, 3);
}

void cSettingsPane::ShowRules() {
  const cEditorScenarioData* model = Model();
  const struct {
    const char* name;
    int value;
  } drops[] = {{"drop_victory", model->m_victoryType},
               {"drop_age", model->m_age},
               {"drop_neutralstrength", model->m_neutralStrength},
               {"drop_resourcesetup", model->m_resourceSetup}};
  for (const auto& drop : drops)
    if (cDropList* list = FindDropList(this, drop.name)) list->SetSelection(static_cast<int16_t>(drop.value));
  for (const RuleCheck& check : kRuleChecks) editor::SetValue(this, check.name, model->*check.field);
}

// Reached from HandleSettings for any widget but the environment button; it stores the whole pane,
// not just the control that changed.
void cSettingsPane::Apply() {
  cEditorScenarioData* model = Model();
  model->m_victoryType = static_cast<uint8_t>(DropChoice(this, "drop_victory", model->m_victoryType));
  model->m_age = static_cast<int16_t>(DropChoice(this, "drop_age", model->m_age));
  model->m_neutralStrength = static_cast<uint8_t>(DropChoice(this, "drop_neutralstrength", model->m_neutralStrength));
  model->m_resourceSetup = static_cast<uint8_t>(DropChoice(this, "drop_resourcesetup", model->m_resourceSetup));
  for (const RuleCheck& check : kRuleChecks) model->*check.field = Checked(this, check.name);
  // The two rules without a control here are always on, and fixed.
  model->m_reserved2 = model->m_reserved3 = 1;
  model->m_lockFlagA = model->m_lockFlagB = 1;
}
