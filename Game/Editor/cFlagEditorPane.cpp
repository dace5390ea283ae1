/*
 * Edits one flag, found again by its id at each use, and manages the script functions it can call.
 * Refresh fills the drop lists and then ShowValues selects the flag's values in them; ApplyValues
 * goes the other way when the pane is confirmed. The radius is also written as soon as it is
 * picked. New and removed scripts take a detour through the text entry and question boxes, whose
 * static callbacks find the pane again before they act. The lists work by position, so items must
 * stay in the order in which they were filled.
 */
#include "Game/Editor/cFlagEditorPane.h"

#include <cctype>
#include <cstdio>

#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Widgets/cDropList.h"
#include "Game/Editor/EditorWidgets.h"
#include "Game/Editor/cFlagCtrlPane.h"
#include "Game/Editor/cSaveMapMenu.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/OptionsWidgets.h"
#include "Game/FrontEnd/cPopupMenu.h"
#include "Game/FrontEnd/cTextEditMenu.h"
#include "Game/FrontEnd/cYesNoMenu.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Objects/cFlagInstanceManager.h"
#include "Game/Scenario/LevelScenarioName.h"
#include "Game/Session/cScenarioLoader.h"

namespace {

enum : int32_t { kRadius = 46, kOk = 55, kFlagEditorDelete = 56, kNewScript = 57, kRemoveScript = 58 };
// The drop lists hold positions, not values: radius item 0 stands for 5 and item 20 for 25, and
// owner item 0 shows "1".
enum : int { kMinRadius = 5, kMaxRadius = 25, kOwners = 8 };
const int kArgumentCount = 2;

// The map's folder name: the loaded scenario's, or for a new map (loaded without a file) the
// name the save screen holds for it, which names the folder the new map screen made.
const char* ScenarioName() {
  const char* name = LevelScenarioName().GetText();
  // A loaded name that fails the stem check is passed over like a missing one. Without a save
  // screen the result is an empty name.
  if (name && cScenarioLoader::IsSafeScenarioStem(name)) return name;
  return cSaveMapMenu::HasInstance() ? frontend::WidgetText(cSaveMapMenu::GetInstance(), "filename_box") : "";
}

void ReopenFlags() {
  if (cFlagCtrlPane* flags = cFlagCtrlPane::GetInstance()) flags->Open(-1, -1);
}

int16_t HandleFlagEditor(cSimpleMenu<cFlagEditorPane>*, int32_t widget) {
  cFlagEditorPane* pane = cFlagEditorPane::HasInstance() ? cFlagEditorPane::GetInstance() : nullptr;
  cFlagInstance* flag = pane ? pane->Flag() : nullptr;
  if (!flag) return -1;
  switch (widget) {
    case kRadius: {
      cDropList* radius = FindDropList(pane, "drop_radius");
      // Nothing selected leaves the radius alone. Item 3 gives 3 + 5 = 8.
      if (radius && radius->GetSelection() >= 0)
        flag->m_radius = static_cast<float>(radius->GetSelection() + kMinRadius);
      break;
    }
    case kOk: {
      const char* name = frontend::WidgetText(pane, "name_box");
      // Both name checks come before ApplyValues, so a refused name changes nothing in the flag
      // and the pane stays open behind the popup.
      if (!IsPlainName(name)) {
        cFlagEditorPane::ShowPopup(editor::Text("[NAME_INVALID]"));
        break;
      }
      if (!cFlagInstanceManager::GetInstance()->IsNameFree(flag, cString(name))) {
        cFlagEditorPane::ShowPopup(editor::Text("[FLAG_DULP]"));
        break;
      }
      pane->ApplyValues(flag);
      pane->Close();
      ReopenFlags();
      break;
    }
    case kFlagEditorDelete:
      // Close clears the manager's selected flag first, so the selection does not point at the
      // flag that RemoveFlag takes out. The list is reopened last, when the flag is gone.
      pane->Close();
      cFlagInstanceManager::GetInstance()->RemoveFlag(flag);
      ReopenFlags();
      break;
    case kNewScript:
      if (cTextEditMenu* box = cTextEditMenu::GetInstance())
        box->Show(editor::Text("[NEWSCRIPT_HEAD]"), editor::Text("[NEWSCRIPT_BODY]"), &cFlagEditorPane::OnNewScriptName,
                  editor::Text("[NEWSCRIPT_LB]"), editor::Text("[NEWSCRIPT_RB]"));
      break;
    case kRemoveScript: {
      cDropList* scripts = FindDropList(pane, "drop_script");
      // Only asks; OnRemoveAnswer reads the selection again when the answer arrives.
      if (scripts && scripts->GetSelection() >= 0)
        if (cYesNoMenu* ask = cYesNoMenu::GetInstance())
          ask->Ask(editor::Text("[REMOVESCRIPT_HEAD]"), editor::Text("[REMOVESCRIPT_BODY]"),
                   &cFlagEditorPane::OnRemoveAnswer, editor::Text("[OK]"), editor::Text("[CANCEL]"), 0);
      break;
    }
    default: break;
  }
  return 0;
}

}  // namespace

// The function list is a member and so is ready before BuildAndRefresh runs, which matters because
// Refresh fills "drop_script" from it.
cFlagEditorPane::cFlagEditorPane() : m_functions(kArgumentCount, ScenarioName()) {
  BuildAndRefresh("Assets\\Screens\\FlagEditorPane.xml", &HandleFlagEditor);
}

int16_t cFlagEditorPane::Close() {
  if (cFlagInstanceManager::HasInstance()) cFlagInstanceManager::GetInstance()->SetSelectedFlag(nullptr);
  if (cTextEditMenu::HasInstance()) cTextEditMenu::GetInstance()->Close();
  return cVorlMenu::Close();
}

cFlagInstance* cFlagEditorPane::Flag() const { return cFlagCtrlPane::FindFlag(m_object); }

void cFlagEditorPane::ShowPopup(const char* text) {
  cPopupMenu* popup = cPopupMenu::GetInstance();
  if (!popup) return;
  // A popup still showing is closed first, so the new text replaces the old.
  popup->Close();
  popup->Show(text);
}

// Rebuilds the list in the order of m_functions, so that a list position is also an index into
// m_functions; ApplyValues and OnRemoveAnswer depend on that. A null select chooses no line here.
void cFlagEditorPane::FillScripts(const char* select) {
  cDropList* scripts = FindDropList(this, "drop_script");
  if (!scripts) return;
  scripts->Clear();
  for (int32_t i = 0; i < m_functions.Count(); ++i) {
    scripts->AddItem(m_functions.GetName(i));
    // The item count is checked as well, so a position the list does not hold is never selected.
    if (select && std::string(select) == m_functions.GetName(i) && i < scripts->GetItemCount())
      scripts->SetSelection(static_cast<int16_t>(i));
  }
  editor::SetEnabled(this, "butt_remove_script", m_functions.Count() > 0);
}

// The lists are filled before ShowValues runs, because it selects by position and needs the items
// in place.
void cFlagEditorPane::Refresh() {
  cFlagInstance* flag = Flag();
  if (!flag) return;
  cFlagInstanceManager::GetInstance()->SetSelectedFlag(flag);
  char number[8];
  if (cDropList* radius = FindDropList(this, "drop_radius")) {
    radius->Clear();
    // Both ends are included, which gives 21 items, "5" to "25".
    for (int r = kMinRadius; r <= kMaxRadius; ++r) {
      std::snprintf(number, sizeof number, "%d", r);
      radius->AddItem(number);
    }
  }
  if (cDropList* owner = FindDropList(this, "drop_owner")) {
    owner->Clear();
    for (int side = 1; side <= kOwners; ++side) {
      std::snprintf(number, sizeof number, "%d", side);
      owner->AddItem(number);
    }
  }
  FillScripts(nullptr);
  ShowValues(flag);
}

void cFlagEditorPane::ShowValues(cFlagInstance* flag) {
  frontend::SetWidgetText(this, "name_box", flag->m_flagName.GetText() ? flag->m_flagName.GetText() : "");
  if (cDropList* radius = FindDropList(this, "drop_radius")) {
    // The fraction is cut off: 7.9 becomes 7 and selects item 2. A radius outside 5 to 25 selects
    // nothing, and ApplyValues then keeps the flag's own value.
    const int whole = static_cast<int>(flag->m_radius);
    radius->SetSelection(whole >= kMinRadius && whole <= kMaxRadius ? static_cast<int16_t>(whole - kMinRadius) : -1);
  }
  static const char* const kModes[] = {"radio_all", "radio_team", "radio_side"};
  // The scope is the index into kModes; a scope outside 0 to 2 leaves the radio buttons as they
  // are.
  if (flag->m_scope >= 0 && flag->m_scope <= 2) editor::SetValue(this, kModes[flag->m_scope], 1);
  if (cDropList* owner = FindDropList(this, "drop_owner"))
    owner->SetSelection(flag->m_owner >= 0 && flag->m_owner < kOwners ? flag->m_owner : -1);
  // A script that is not among the functions selects no line here.
  const char* script = flag->m_script.GetText();
  if (cDropList* scripts = FindDropList(this, "drop_script"); scripts && script && *script)
    for (int32_t i = 0; i < m_functions.Count() && i < scripts->GetItemCount(); ++i)
      if (std::string(script) == m_functions.GetName(i)) {
        scripts->SetSelection(static_cast<int16_t>(i));
        break;
      }
}

void cFlagEditorPane::ApplyValues(cFlagInstance* flag) {
  flag->m_flagName = frontend::WidgetText(this, "name_box");
  cDropList* radius = FindDropList(this, "drop_radius");
  if (radius && radius->GetSelection() >= 0) flag->m_radius = static_cast<float>(radius->GetSelection() + kMinRadius);
  cDropList* owner = FindDropList(this, "drop_owner");
  // The position is stored as it is, so the item shown as "1" is owner 0.
  if (owner && owner->GetSelection() >= 0) flag->m_owner = owner->GetSelection();
  // The team scope is what remains when neither of the other two buttons is set.
  if (editor::ValueOf(this, "radio_side", 0))
    flag->m_scope = cFlagInstance::SCOPE_SIDE;
  else if (editor::ValueOf(this, "radio_all", 0))
    flag->m_scope = cFlagInstance::SCOPE_ALL;
  else
    flag->m_scope = cFlagInstance::SCOPE_TEAM;
  cDropList* scripts = FindDropList(this, "drop_script");
  if (scripts && scripts->GetSelection() >= 0) flag->m_script = m_functions.GetName(scripts->GetSelection());
}

void cFlagEditorPane::AddScript(const char* name, bool select) {
  // The function is created even when the pane has no script list to show it in.
  m_functions.CreateFunction(name, kArgumentCount);
  if (!FindDropList(this, "drop_script")) return;
  FillScripts(select ? name : nullptr);
}

void cFlagEditorPane::RemoveScript(const char* name) {
  cDropList* scripts = FindDropList(this, "drop_script");
  if (!scripts) return;
  const int16_t kept = scripts->GetSelection();
  m_functions.RemoveFunction(name, kArgumentCount);
  FillScripts(nullptr);
  const int16_t count = scripts->GetItemCount();
  scripts->SetSelection(kept < count ? kept : static_cast<int16_t>(count - 1));
}

// Checks the typed name from the cheapest test to the file lookup, and each refusal shows its own
// message and returns before anything is changed. Only an accepted name reaches the flag and the
// function list.
void cFlagEditorPane::OnNewScriptName(const char* name) {
  // A function name may not be empty or start with a digit. The cast is needed because isdigit is
  // undefined for negative char values.
  if (!IsPlainName(name) || !name || !*name || std::isdigit(static_cast<unsigned char>(*name))) {
    ShowPopup(editor::Text("[NEWSCRIPT_INVALID]"));
    return;
  }
  if (!IsScriptFunctionName(name)) {
    const FormatValue limit[] = {FormatValue::Int(kMaxZoneFunctionNameLength)};
    char text[256];
    FormatFigure(editor::Text("[NAME_TOO_LONG]"), limit, 1, text, sizeof text);
    ShowPopup(text);
    return;
  }
  // A script file of that name that already exists is left untouched and the name refused.
  if (FileExists(FlagScriptFilePath(ScenarioName(), name).c_str())) {
    ShowPopup(editor::Text("[FILE_EXISTS]"));
    return;
  }
  if (!HasInstance()) return;
  cFlagEditorPane* pane = GetInstance();
  if (cFlagInstance* flag = pane->Flag()) flag->m_script = name;
  pane->AddScript(name, true);
  // Comes after the last use of name, and only on success, so a refused name does not close the
  // entry box here.
  if (cTextEditMenu::HasInstance()) cTextEditMenu::GetInstance()->Close();
}

void cFlagEditorPane::OnRemoveAnswer(bool yes) {
  if (!yes || !HasInstance()) return;
  cFlagEditorPane* pane = GetInstance();
  cDropList* scripts = FindDropList(pane, "drop_script");
  if (!scripts || scripts->GetSelection() < 0) return;
  pane->RemoveScript(pane->m_functions.GetName(scripts->GetSelection()));
  // RemoveScript has moved the selection to a neighbour, so this stores that function in the flag,
  // together with the other values shown in the pane.
  if (cFlagInstance* flag = pane->Flag()) pane->ApplyValues(flag);
}
