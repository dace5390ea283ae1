/*
 * Shows the scenario's rules in drop lists and check boxes and writes them straight into the
 * editor's scenario model. Opening fills the lists and then shows the model's values; after that a
 * widget event reaches HandleSettings, which has Apply store the whole pane at once. There is no
 * separate confirm step, so leaving for the environment pane stores nothing more. The line numbers
 * of the drop lists are the stored values.
 */
#include "Game/Editor/cSettingsPane.h"

#include "Framework/Widgets/cDropList.h"
#include "Game/Editor/EditorWidgets.h"
#include "Game/FrontEnd/OptionsWidgets.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Editor/cEnvironmentPane.h"
#include "Game/GameData/cAgeManager.h"

namespace {

enum : int32_t { kEnvironment = 50 };

// The position of a tag is the value kept in the model, [DIEDIABLO] being 2, so reordering a table
// changes what stored numbers mean.
const char* const kVictories[] = {"[ANNIHILATION]", "[KINGOFTHEHILL]", "[DIEDIABLO]", "[DOMINATION]"};
const char* const kStrengths[] = {"[WEAK]", "[NORMAL]", "[STRONG]"};
const char* const kSetups[] = {"[LOW]", "[MEDIUM]", "[HIGH]"};

// The check boxes of the rules, each with its byte of the model.
struct RuleCheck {
  const char* name;
  // A pointer to a member, so ShowRules and Apply can walk the same table; another one-byte rule
  // needs only a row.
  uint8_t cEditorScenarioData::*field;
};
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

cSettingsPane::cSettingsPane() {
  Build("Assets\\Screens\\SettingsPane.xml", &HandleSettings);
  FillLists();
}

int16_t cSettingsPane::OnOpen() {
  // The lists are filled before ShowRules runs, since it selects lines by number and they must
  // exist by then.
  FillLists();
  ShowRules();
  return 0;
}

void cSettingsPane::FillLists() {
  // The counts passed to FillTags are written by hand and must match the tables above.
  editor::FillTags(FindDropList(this, "drop_victory"), kVictories, 4);
  if (cDropList* ages = FindDropList(this, "drop_age")) {
    ages->Clear();
    const cAgeManager* list = cAgeManager::GetInstance();
    // An age's index in the manager becomes its line, and Apply stores that line as m_age.
    for (int i = 0; i < list->GetCount(); ++i) ages->AddItem(editor::Text(list->Get(i)->text));
  }
  editor::FillTags(FindDropList(this, "drop_neutralstrength"), kStrengths, 3);
  editor::FillTags(FindDropList(this, "drop_resourcesetup"), kSetups, 3);
}

void cSettingsPane::ShowRules() {
  const cEditorScenarioData* model = cEditorScenarioData::GetInstance();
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

void cSettingsPane::Apply() {
  cEditorScenarioData* model = cEditorScenarioData::GetInstance();
  model->m_victoryType = static_cast<uint8_t>(DropChoice(this, "drop_victory", model->m_victoryType));
  model->m_age = static_cast<int16_t>(DropChoice(this, "drop_age", model->m_age));
  model->m_neutralStrength = static_cast<uint8_t>(DropChoice(this, "drop_neutralstrength", model->m_neutralStrength));
  model->m_resourceSetup = static_cast<uint8_t>(DropChoice(this, "drop_resourcesetup", model->m_resourceSetup));
  // Each call writes all the boxes, whichever widget raised the event.
  for (const RuleCheck& check : kRuleChecks) model->*check.field = editor::IsChecked(this, check.name);
  // The two rules without a control here are always on, and fixed.
  model->m_reserved2 = model->m_reserved3 = 1;
  model->m_lockFlagA = model->m_lockFlagB = 1;
}
