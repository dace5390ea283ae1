/*
 * Runs the flag list pane: it picks what the flag tool does, lists the map's flags and leads to
 * the editor of one flag. Widget events reach HandleFlags and double clicks reach OnListDbl; both
 * turn a list line into a flag through FlagAtLine and rebuild the list when that fails. The chosen
 * operation is kept in m_operation and handed to cEditorMain, while the selected flag is held by
 * cFlagInstanceManager.
 */
#include "Game/Editor/cFlagCtrlPane.h"

#include "Framework/Widgets/cListBox.h"
#include "Game/Editor/EditorWidgets.h"
#include "Game/Editor/cEditorMain.h"
#include "Game/Editor/cFlagEditorPane.h"
#include "Game/Input/cEditorInputHandler.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Objects/cFlagInstanceManager.h"

namespace {

// The three operation widgets must stay consecutive and in the order add, delete, select, because
// the handler subtracts kFlagAdd to get the operation: 32 - 30 = 2.
enum : int32_t { kFlagList = 20, kFlagAdd = 30, kFlagDelete = 31, kSelect = 32 };
enum : int32_t { kFlagTool = 10 };
const char* const kModeRadios[] = {"radio_add", "radio_delete", "radio_select"};

void ClearSelection(cVorlMenu* pane) {
  if (cListBox* list = editor::FindList(pane, "list_flags")) list->SetSelection(-1, false, false);
}

int16_t HandleFlags(cSimpleMenu<cFlagCtrlPane>*, int32_t widget) {
  cFlagCtrlPane* pane = cFlagCtrlPane::HasInstance() ? cFlagCtrlPane::GetInstance() : nullptr;
  if (!pane || !editor::EditorReady()) return -1;
  if (widget == kFlagList) {
    cListBox* list = editor::FindList(pane, "list_flags");
    cFlagInstance* flag = list ? pane->FlagAtLine(list->GetSelection()) : nullptr;
    // The line no longer matches a flag, so the whole list is rebuilt instead of acting on the
    // wrong one.
    if (!flag) {
      pane->RefreshFlagList();
      return 0;
    }
    cEditorInputHandler::GetInstance()->LookAt(flag->m_position);
    cFlagInstanceManager::GetInstance()->SetSelectedFlag(flag);
  } else if (widget >= kFlagAdd && widget <= kSelect) {
    pane->m_operation = widget - kFlagAdd;
    cEditorMain::GetInstance()->SetFlagOp(pane->m_operation);
    ClearSelection(pane);
  }
  return 0;
}

}  // namespace

cFlagCtrlPane::cFlagCtrlPane() {
  Build("Assets\\Screens\\FlagsPane.xml", &HandleFlags);
  editor::SetValue(this, "radio_add", 1);
  m_operation = 0;
  Refresh();
}

// Closing this pane also closes the flag editor, so the flag editor can only be opened after this
// call, as OnListDbl does.
int16_t cFlagCtrlPane::Close() {
  if (cFlagEditorPane::HasInstance()) cFlagEditorPane::GetInstance()->Close();
  return cVorlMenu::Close();
}

void cFlagCtrlPane::Refresh() {
  if (!cEditorInputHandler::HasInstance() || !cEditorMain::HasInstance()) return;
  cEditorInputHandler::GetInstance()->m_tool = kFlagTool;
  ShowMode(m_operation);
  RefreshFlagList();
}

void cFlagCtrlPane::ShowMode(int32_t mode) {
  if (mode < 0 || mode > 2 || !cEditorMain::HasInstance()) return;
  editor::SetValue(this, kModeRadios[mode], 1);
  cEditorMain::GetInstance()->SetFlagOp(mode);
}

void cFlagCtrlPane::RefreshFlagList() {
  // The lines go before the list widget is looked up, so without the widget FlagAtLine finds
  // nothing rather than old entries.
  m_lines.clear();
  cFlagInstanceManager* flags = cFlagInstanceManager::GetInstance();
  flags->SetSelectedFlag(nullptr);
  cListBox* list = editor::FindList(this, "list_flags");
  if (!list) return;
  list->Clear();
  for (const cFlagInstance* flag = flags->m_head; flag; flag = flag->m_next) {
    const char* name = flag->m_flagName.GetText();
    list->AddLine(name ? name : "");
    // Grows in step with the list box, so list line n is m_lines[n]. A null name is kept as an
    // empty string, the same form FlagAtLine compares with.
    m_lines.push_back({flag->m_id, name ? name : ""});
  }
  list->SetSelection(-1, false, false);
}

cFlagInstance* cFlagCtrlPane::FindFlag(InstanceId id) {
  if (!cFlagInstanceManager::HasInstance()) return nullptr;
  for (cFlagInstance* flag = cFlagInstanceManager::GetInstance()->m_head; flag; flag = flag->m_next)
    if (flag->m_id == id) return flag;
  return nullptr;
}

cFlagInstance* cFlagCtrlPane::FlagAtLine(int32_t line) const {
  if (line < 0 || line >= static_cast<int32_t>(m_lines.size())) return nullptr;
  const Line& at = m_lines[static_cast<size_t>(line)];
  cFlagInstance* flag = FindFlag(at.id);
  const char* name = flag ? flag->m_flagName.GetText() : nullptr;
  // Both id and name must still match. If the line was built for "north" and the flag is now
  // "south", the result is null and the caller rebuilds the list.
  return flag && at.name == (name ? name : "") ? flag : nullptr;
}

int16_t cFlagCtrlPane::OnListDbl(int32_t source, int32_t line) {
  if (source != kFlagList) return 0;
  if (!editor::EditorReady()) return -1;
  cListBox* list = editor::FindList(this, "list_flags");
  if (!list) return 0;
  cFlagInstance* flag = FlagAtLine(line);
  if (flag) {
    m_operation = 2;
    cEditorMain::GetInstance()->SetFlagOp(2);
    cEditorInputHandler::GetInstance()->LookAt(flag->m_position);
    // Must come before the flag editor opens, since Close would shut that pane again.
    Close();
    if (cFlagEditorPane* editorPane = cFlagEditorPane::GetInstance()) {
      editorPane->Edit(flag->m_id);
      editorPane->Open(-1, -1);
    }
  }
  list->SetSelection(-1, false, false);
  // A stale line opens nothing; the list is brought up to date instead.
  if (!flag) RefreshFlagList();
  return 0;
}
