/*
 * The name box drives this screen: picking a line copies its text into the box, typing selects the
 * matching line, and saving and deleting both read the name from the box. Opening rebuilds the
 * list, and widget ids reach a static handler that asks before it overwrites or deletes. The
 * answer arrives in another static callback, which looks the menu up again because it may be gone
 * by then. A file path is built only from a name that passes the name check, and the popup is
 * started with that path before the screen closes.
 */
#include "Game/InGame/cSaveGameMenu.h"

#include <cstring>

#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Core/cWindow.h"
#include "Framework/Widgets/cEditor.h"
#include "Framework/Widgets/cListBox.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/cYesNoMenu.h"
#include "Game/Hud/cNotificationPanel.h"
#include "Game/InGame/cPauseMenu.h"
#include "Game/InGame/cPopupInfo.h"
#include "Game/Session/cSaveGameFiles.h"
#include "Platform/win32/AsciiCase.h"
#include "Platform/win32/Win32File.h"

namespace {

const char* const kNameBoxName = "filename_box";
const char* const kListName = "gamelist";
const char* const kQuickSave = "[QUICK_SAVE]";

// The input flag and the state change together: state 0 with input on, 3 with input off. A widget
// the screen lacks is skipped.
void SetButton(cVorlMenu* menu, const char* name, bool active) {
  if (cWindow* w = menu->FindWidget(name)) {
    w->m_Input = active;
    w->m_State = active ? 0 : 3;
  }
}

void Ask(const char* heading, const char* message, YesNoCallback answer) {
  if (cYesNoMenu* ask = cYesNoMenu::GetInstance())
    ask->Ask(frontend::Text(heading), frontend::Text(message), answer, frontend::Text("[YES]"), frontend::Text("[NO]"),
             0);
}

void SaveFailed() { cNotificationPanel::AddMessage(frontend::Text("[SAVEFAILURE]"), ""); }

}  // namespace

cSaveGameMenu::cSaveGameMenu() : cPausingMenu("Assets\\Screens\\SaveGameMenu.xml", &Handle, kSave) {}
cSaveGameMenu::~cSaveGameMenu() = default;

bool cSaveGameMenu::IsSafeName(const char* name) {
  if (!name || !*name || name[0] == '.') return false;
  if (std::strstr(name, "..")) return false;
  // Read as unsigned: a byte such as 0xE9 would be negative as a signed char and fall under the
  // control character test, refusing accented letters.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
    if (*p < 0x20 || *p == 0x7F || *p == '\\' || *p == '/' || *p == ':') return false;
  return true;
}

bool cSaveGameMenu::PathOfName(const char* name, std::string* path) {
  if (!IsSafeName(name)) return false;
  const std::string file = cSaveGameFiles::GetInstance()->GetPath(name);
  // A known save's file name comes from the folder's own listing; it is checked all the same.
  if (!IsSafeName(file.c_str())) return false;
  // Nothing is put between folder and file, so the folder's text has to end in a separator.
  // Without a folder the path is relative to the current directory.
  const cString* folder = cDirectorySupport::GetInstance()->GetDirectory(cDirectorySupport::kSavedGames);
  *path = (folder && !folder->IsEmpty() ? folder->GetText() : "") + file + ".sav";
  // The limit leaves out the closing null: a 250 character folder, a 5 character name and ".sav"
  // make 259 and pass, one more is refused.
  return path->size() <= kMaxPath;
}

void cSaveGameMenu::FocusBox() { frontend::BeginEdit(FindWidget(kNameBoxName)); }
void cSaveGameMenu::UnfocusBox() {
  if (cEditor* box = dynamic_cast<cEditor*>(FindWidget(kNameBoxName))) box->EndEdit();
}

int16_t cSaveGameMenu::OnOpen() {
  cPausingMenu::OnOpen();
  frontend::SetWidgetText(this, kNameBoxName, "");
  RefreshList();
  // After the list has put the last save's name in: focus selects it, so typing replaces it.
  FocusBox();
  return 0;
}

void cSaveGameMenu::RefreshList() {
  m_saves.clear();
  cSaveGameFiles::IndexMap saves;
  cSaveGameFiles* files = cSaveGameFiles::GetInstance();
  if (files->GetIndexMap(&saves))
    for (const auto& entry : saves) m_saves[entry.first] = entry.second;

  cListBox* list = dynamic_cast<cListBox*>(FindWidget(kListName));
  // The saves are already gathered at this point; without the list or the box only the display is
  // left alone.
  if (!list || !FindWidget(kNameBoxName)) return;
  frontend::SetWidgetText(this, kNameBoxName, "");
  list->Clear();
  const char* quickSave = frontend::Text(kQuickSave);
  const char* last = files->GetLastName();
  bool quickSkipped = false;
  int16_t selection = -1;
  for (const auto& entry : m_saves) {
    const std::string& name = entry.second.first;
    // Only the first entry with the quick save's name is left out; another one of that name would
    // be listed.
    if (!quickSkipped && name == quickSave) {
      quickSkipped = true;
      continue;
    }
    // The line count before AddLine is the index the entry is about to get. Counting lines rather
    // than map entries keeps it right after the quick save is skipped: quick save, A, B gives B
    // index 1, not 2.
    if (selection < 0 && last && *last && name == last) selection = list->GetLineCount();
    list->AddLine(name.c_str());
  }
  if (list->GetLineCount() > 0) {
    list->SetSelection(selection, true, false);
    // If the last save is the skipped quick save or is not in the list, the selection stays -1 and
    // the box stays empty.
    if (selection >= 0) frontend::SetWidgetText(this, kNameBoxName, list->LineText(selection));
  }
  UpdateButtons();
}

void cSaveGameMenu::UpdateButtons() {
  const char* name = frontend::WidgetText(this, kNameBoxName);
  SetButton(this, "butt_save", *name != 0);
  cListBox* list = dynamic_cast<cListBox*>(FindWidget(kListName));
  // Deleting needs a name that is in the list, while saving takes any text.
  SetButton(this, "butt_del", list && *name && list->FindLine(name) >= 0);
}

int16_t cSaveGameMenu::OnKey(int16_t code) {
  if (code == kEnterKey) {
    cWindow* box = FindWidget(kNameBoxName);
    // Enter goes through the handler and not straight to DoSave, so the overwrite question is
    // asked as it is for the button.
    if (box && box->m_Input) m_handler(kSave);
  } else if (code == kEscapeKey) {
    Close();
  }
  return 1;
}

int16_t cSaveGameMenu::OnEdit(int32_t source, int32_t) {
  if (source != kNameBox) return 0;
  cEditor* box = dynamic_cast<cEditor*>(FindWidget(kNameBoxName));
  // Enter and Escape come on to OnKey from the box itself.
  if (!box) return 0;
  const char* name = box->m_Text ? box->m_Text : "";
  // Compared without regard to ASCII case, so the quick save's name turns the save button off
  // however it is typed.
  const bool quickName =
      win32::LowerAscii(std::string(name)) == win32::LowerAscii(std::string(frontend::Text(kQuickSave)));
  SetButton(this, "butt_save", *name != 0 && !quickName);
  cListBox* list = dynamic_cast<cListBox*>(FindWidget(kListName));
  // An empty box or an unknown name gives -1, which clears the selection and turns the delete
  // button off.
  const int16_t line = list && *name ? list->FindLine(name) : -1;
  if (list) list->SetSelection(line, true, false);
  SetButton(this, "butt_del", line >= 0);
  return 0;
}

void cSaveGameMenu::Handle(int32_t widget) {
  cSaveGameMenu* menu = GetInstance();
  if (!menu) return;
  switch (widget) {
    case kClose: menu->Close(); break;
    case kSave: {
      const char* name = frontend::WidgetText(menu, kNameBoxName);
      if (!*name) break;
      if (cSaveGameFiles::GetInstance()->Exists(name)) {
        Ask("[SAVEGAMEEXISTS]", "[SAVEOVERWRITE]", &OnOverwriteAnswer);
        // The answer callback reads the name from the box again, so the box stops taking text
        // while the question is up.
        menu->UnfocusBox();
      } else {
        menu->DoSave();
      }
      break;
    }
    case kDelete: {
      cListBox* list = dynamic_cast<cListBox*>(menu->FindWidget(kListName));
      if (!list || list->GetSelection() < 0) break;
      Ask("[SAVEGAMEDELETE]", "[SAVEDELETE]", &OnDeleteAnswer);
      menu->UnfocusBox();
      break;
    }
    case kList: {
      cListBox* list = dynamic_cast<cListBox*>(menu->FindWidget(kListName));
      if (!list || list->GetSelection() < 0) break;
      frontend::SetWidgetText(menu, kNameBoxName, list->LineText(list->GetSelection()));
      menu->FocusBox();
      // A picked line is a known save, so both buttons go on without a lookup.
      SetButton(menu, "butt_save", true);
      SetButton(menu, "butt_del", true);
      break;
    }
    default: break;
  }
}

void cSaveGameMenu::OnOverwriteAnswer(bool yes) {
  cSaveGameMenu* menu = GetInstance();
  if (!menu) return;
  // After a yes the screen closes in DoSave, so focus goes back to the box only after a no.
  if (yes)
    menu->DoSave();
  else
    menu->FocusBox();
}

void cSaveGameMenu::OnDeleteAnswer(bool yes) {
  cSaveGameMenu* menu = GetInstance();
  if (!menu) return;
  if (yes) menu->DeleteSelected();
  // Deleting leaves the screen open, so the box gets the focus back after either answer.
  menu->FocusBox();
}

void cSaveGameMenu::DeleteSelected() {
  const char* name = frontend::WidgetText(this, kNameBoxName);
  std::string path;
  // The order matters: DeleteFileA runs only when PathOfName has accepted the name and filled the
  // path.
  if (!PathOfName(name, &path) || !DeleteFileA(path.c_str())) {
    // The file is still there, so its line stays.
    cNotificationPanel::AddMessage(frontend::Text("[SAVEDELETEFAILURE]"), "");
    return;
  }
  if (cListBox* list = dynamic_cast<cListBox*>(FindWidget(kListName))) {
    list->RemoveLineByText(name);
    list->SetSelection(-1, false, false);
  }
  // The box keeps the deleted name, which no longer has a line to delete.
  SetButton(this, "butt_del", false);
}

void cSaveGameMenu::DoSave() {
  std::string path;
  if (!PathOfName(frontend::WidgetText(this, kNameBoxName), &path)) {
    SaveFailed();
    return;
  }
  cPopupInfo* popup = cPopupInfo::GetInstance();
  if (popup) popup->Start(cPopupInfo::kSave, path.c_str());
  Close();
}
