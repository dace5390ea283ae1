/*
 * Lets the user pick an army type and the side it will belong to, and passes both to the editor
 * core with the add, edit or delete operation. Refresh fills the two lists and stores one id per
 * line: type ids in m_lineTypes, side numbers in m_sideLines. HandleCharacters turns a selected
 * line back into its id through those vectors. Side 0 is neutral, and the scenario's sides count
 * from 1.
 */
#include "Game/Editor/cCharacterPane.h"

#include <string>

#include "Framework/Widgets/cListBox.h"
#include "Game/Editor/EditorWidgets.h"
#include "Game/Editor/cCharacterEditorPane.h"
#include "Game/Editor/cEditorMain.h"
#include "Game/Editor/cEditorPanel.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cAgeManager.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/GameData/cObjectTypeStats.h"
#include "Game/Scenario/cEditorScenarioData.h"

namespace {

// Ids 33 to 35 are not named here; the handler refreshes the pane for them.
enum : int32_t { kCharacterList = 20, kSides = 22, kCharacterAdd = 30, kCharacterDelete = 32, kEdit = 36 };
enum : int32_t { kCharacterShortcutKind = 4 };

// The unit flag bits that name an age or a realm, in the order they are tested: a type of
// both shows its age.
struct PrefixRow {
  uint32_t bit;
  const char* name;
  bool age;
};
// The order decides which prefix a type shows: the age rows must stay above the realm rows, and a
// type with both the iron and the fire bit is labelled by iron.
const PrefixRow kPrefixes[] = {
    {UF_EARLYBRONZE, "earlybronze", true},
    {UF_LATEBRONZE, "latebronze", true},
    {UF_IRON, "iron", true},
    {UF_ROMAN, "roman", true},
    {UF_MIDDLE, "middle", true},
    {UF_BEASTS, "beasts", false},
    {UF_NIGHTMARE, "nightmare", false},
    {UF_SHADOW, "shadow", false},
    {UF_ICE, "ice", false},
    {UF_PLAGUE, "plague", false},
    {UF_SERPENTS, "serpents", false},
    {UF_FIRE, "fire", false},
};

// The age's or realm's text tag by its name; null when the lists lack it.
const char* PrefixTag(const PrefixRow& row) {
  if (row.age) {
    const cAgeManager* ages = cAgeManager::GetInstance();
    const AgeDefinition* age = ages->Get(ages->GetIndex(row.name));
    return age ? age->text : nullptr;
  }
  const cRealmManager* realms = cRealmManager::GetInstance();
  const RealmDefinition* realm = realms->Get(realms->GetIndex(row.name));
  return realm ? realm->text : nullptr;
}

// Builds "prefix - name" for a type with an age or realm bit, and the plain name for one without.
std::string LineText(const cMapObjectActive& type) {
  const char* tag = type.m_text.GetText();
  const std::string text = editor::Text(tag ? tag : "");
  for (const PrefixRow& row : kPrefixes) {
    if (!type.HasUnitFlag(row.bit)) continue;
    const char* prefix = PrefixTag(row);
    // The first matching bit settles the result: if its tag is missing the plain name is returned,
    // and later bits are not tried.
    return prefix ? std::string(editor::Text(prefix)) + " - " + text : text;
  }
  return text;
}

int16_t HandleCharacters(cSimpleMenu<cCharacterPane>*, int32_t widget) {
  cCharacterPane* pane = cCharacterPane::HasInstance() ? cCharacterPane::GetInstance() : nullptr;
  cListBox* list = pane ? editor::FindList(pane, "list_characters") : nullptr;
  cListBox* sides = pane ? editor::FindList(pane, "list_side") : nullptr;
  // Both lists are required even if just one was clicked, so a screen lacking either makes the
  // handler refuse all its widgets.
  if (!list || !sides || !editor::EditorReady()) return -1;
  cEditorMain* core = cEditorMain::GetInstance();
  switch (widget) {
    case kCharacterList:
      cEditorPanel::SelectPane(10);
      editor::ChooseLineId(pane->m_lineTypes, list->GetSelection(), &cEditorMain::SetCharacterType);
      break;
    case kSides: {
      cEditorPanel::SelectPane(10);
      const int16_t side = editor::IdAt(pane->m_sideLines, sides->GetSelection());
      // Zero is a real choice here, neutral, so just the -1 for no selected line is turned away.
      if (side >= 0) core->SetArmySide(side);
      break;
    }
    case kCharacterAdd: core->SetCharacterOp(cEditorMain::OP_ADD); break;
    case kCharacterDelete: core->SetCharacterOp(cEditorMain::OP_DELETE); break;
    case kEdit: core->SetCharacterOp(cEditorMain::OP_EDIT); break;
    case 33:
    case 34:
    case 35: pane->Refresh(); break;
    default: break;
  }
  return 0;
}

}  // namespace

cCharacterPane::cCharacterPane() {
  Build("Assets\\Screens\\CharacterPane.xml", &HandleCharacters);
  Refresh();
}

void cCharacterPane::Refresh() {
  // Returning here leaves both lists and their ids as they were, still matching each other.
  if (!editor::EditorReady()) return;
  cEditorMain* core = cEditorMain::GetInstance();
  if (cListBox* list = editor::FindList(this, "list_characters")) {
    list->Clear();
    m_lineTypes.clear();
    const cActiveObjectManager* types = cActiveObjectManager::GetInstance();
    for (int16_t i = 0; i < types->m_armyCount; ++i) {
      // An entry that is no cMapObjectActive gives null and is skipped, without a line or an id.
      const cMapObjectActive* type = dynamic_cast<const cMapObjectActive*>(types->GetTypeAt(types->m_armyStart + i));
      // A marked line names the type alone, leaving room for its slot.
      const char* tag = type ? type->m_text.GetText() : nullptr;
      if (type)
        editor::AddIdLine(list, m_lineTypes, LineText(*type).c_str(), type->m_id, kCharacterShortcutKind, 0, true,
                          editor::Text(tag ? tag : ""));
    }
    list->SetSelection(0, true, false);
    // Selecting the first line raises no event, so its type is passed to the core here.
    editor::ChooseLineId(m_lineTypes, 0, &cEditorMain::SetCharacterType);
  }
  if (cListBox* sides = editor::FindList(this, "list_side")) {
    sides->Clear();
    m_sideLines.clear();
    editor::AddIdLine(sides, m_sideLines, editor::Text("[NEUTRAL]"), 0, 0, 0, false);
    const cEditorScenarioData* scenario = cEditorScenarioData::GetInstance();
    for (int16_t index = 0; index < 8; ++index) {
      if (!scenario->GetSide(index)) continue;
      // Sides are looked up from 0 but numbered from 1: index 2 is shown, and stored, as side 3.
      const FormatValue number = FormatValue::Int(index + 1);
      editor::AddIdLine(sides, m_sideLines, editor::Formatted("[SIDEN]", &number, 1).c_str(),
                        static_cast<int16_t>(index + 1), 0, 0, false);
    }
    int16_t line = 0;
    for (size_t i = 0; i < m_sideLines.size(); ++i)
      if (m_sideLines[i] == core->m_armySide) line = static_cast<int16_t>(i);
    // If the core holds side 3 and the lines hold 0, 1 and 2, the search stays at 0 and the core
    // is set to neutral, so it cannot go on placing armies for a side that is not offered.
    if (line == 0) core->SetArmySide(0);
    sides->SetSelection(line, true, false);
  }
  editor::ChooseAdd(this, &cEditorMain::SetCharacterOp, cEditorMain::MODE_CHARACTERS);
}

int16_t cCharacterPane::Close() {
  // The placed army's pane goes first, which also clears its defender ring.
  cCharacterEditorPane::CloseIfOpen();
  return cEditorPane<cCharacterPane>::Close();
}

void cCharacterPane::RecordShortcut(EditorShortcut* out) {
  // The 0 must match the value Refresh gives AddIdLine for these lines, or the recorded line would
  // not show its slot.
  editor::RecordListShortcut(this, "list_characters", out, kCharacterShortcutKind, 0);
}

void cCharacterPane::ApplyShortcut(const EditorShortcut& record) {
  cListBox* list = editor::FindList(this, "list_characters");
  if (!list || record.kind != kCharacterShortcutKind || !editor::EditorReady()) return;
  editor::ClearGhost();
  // The list is not refilled first, as there is one kind of line here; the recorded number refers
  // to the lines as they stand.
  list->SetSelection(static_cast<int16_t>(record.line), true, false);
  // Called directly because the selection raises no event; it brings up the pane and sets the
  // recorded line's type.
  HandleCharacters(this, kCharacterList);
  // Makes add the operation again, in case the pane was last used to edit or delete. No tool is
  // passed, so the input handler's tool is not changed by this call.
  editor::ChooseAdd(this, &cEditorMain::SetCharacterOp);
}
