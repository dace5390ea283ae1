/*
 * Runs modal dialogs from registered resource tables, showing them through SDL message boxes or,
 * with no display, answering them by itself. Registration fills two tables, of dialogs and of
 * strings; DialogBoxParamA copies a stored dialog, creates its window and controls, sends
 * WM_INITDIALOG and then drives it until EndDialog marks it ended. Choices reach the dialog
 * procedure as WM_COMMAND through DialogFrameProc, while ControlProc keeps the combo-box lists and
 * text limits. The tables and window records are shared under the window system's lock, which is
 * released before a dialog procedure is called or a box is shown.
 */
#include "Platform/win32/Win32Dialog.h"

#include "Platform/win32/AsciiCase.h"
#include "Platform/win32/Win32WindowState.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace win32::detail;

namespace {

// Owns copies of the texts, so a registered table need not outlive its registration. Coordinates
// stay in dialog units until DialogBoxParamA converts them.
struct StoredItem {
  int id;
  std::string className;
  std::string text;
  DWORD style;
  short x, y, cx, cy;
};

// The order of the items matters: controls are created in it, and it decides the first focus, the
// default button and the order of the buttons in the box.
struct StoredDialog {
  std::string caption;
  DWORD style;
  short x, y, cx, cy;
  std::vector<StoredItem> items;
};

// One key space for both kinds of name: MAKEINTRESOURCE(101) becomes "#101", the same key as the
// text "#101", and "About" and "ABOUT" both become "about". A null name would become "#0", so
// callers turn null away first.
std::string ResourceKey(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
  return win32::LowerAscii(name);
}

// Guarded by the window system's lock like everything else.
std::map<std::string, StoredDialog>& Dialogs() {
  // Created at the first call, so a module may register from a static initialiser whatever the
  // order of the files; never deleted, so it also outlasts the destructors run at exit.
  static auto* dialogs = new std::map<std::string, StoredDialog>;
  return *dialogs;
}

std::map<UINT, std::string>& Strings() {
  static auto* strings = new std::map<UINT, std::string>;
  return *strings;
}

// Dialog units to pixels, for the base units of the dialogs' small font.
int DluX(int v) { return v * 6 / 4; }
// Both conversions multiply first and then drop the fraction: 10 units give 10 * 13 / 8 = 16
// pixels down and 10 * 6 / 4 = 15 across.
int DluY(int v) { return v * 13 / 8; }

// The type is a number in the low bits of the style, not a flag, so it is masked out and compared
// whole; check boxes and other button types do not pass.
bool IsPushButton(const Window& w) {
  DWORD type = w.style & BS_TYPEMASK;
  return w.classKey == "button" && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

// "&Send" shows as "Send"; "&&" is a literal ampersand.
std::string WithoutMnemonics(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Skips the ampersand and copies the next character unseen, which is how "&&" leaves one. An
    // ampersand at the very end has nothing to mark and stays.
    if (s[i] == '&' && i + 1 < s.size()) ++i;
    out += s[i];
  }
  return out;
}

// A window that no longer exists counts as ended, so a dialog procedure that destroys its own
// dialog also stops the loops below.
bool DialogEnded(HWND dialog) {
  Lock lock = Locked();
  Window* w = Find(dialog);
  return w == nullptr || w->dialogEnded;
}

// Takes no lock of its own: the caller holds it, both for this walk and for as long as it uses the
// windows found.
std::vector<HWND> ChildrenInOrder(HWND dialog) {
  std::vector<HWND> out;
  for (HWND h : win32::detail::S().creationOrder) {
    Window* w = Find(h);
    if (w && w->parent == dialog && (w->style & WS_CHILD)) out.push_back(h);
  }
  return out;
}

// Sends what a click would send. The control is null when the dialog has no such button, as can
// happen with IDCANCEL on closing, and the message still goes out. Call it without the lock, since
// the dialog procedure runs inside.
void Command(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

// Puts the dialog before the player as a message box until a button ends it. False when no
// box could be shown.
bool RunOnDisplay(HWND dialog, HWND owner) {
  std::string caption;
  std::string message;
  std::vector<std::pair<int, std::string>> buttons;
  int defaultId = IDOK;
  {
    // Copies all that the box needs, then lets the lock go before the box waits for the player.
    // The texts are read after WM_INITDIALOG, so changes made there are shown.
    Lock lock = Locked();
    Window* d = Find(dialog);
    // With the window gone there is nothing left to answer; false would send the caller on to
    // RunHeadless.
    if (d == nullptr) return true;
    caption = d->text;
    if (d->defaultId) defaultId = d->defaultId;
    for (HWND h : ChildrenInOrder(dialog)) {
      Window* c = Find(h);
      if (IsPushButton(*c)) {
        buttons.emplace_back(static_cast<int>(c->id), WithoutMnemonics(c->text));
      } else if (c->classKey == "static" && !c->text.empty()) {
        // Several static texts become paragraphs of one message, with a blank line between them.
        if (!message.empty()) message += "\n\n";
        message += WithoutMnemonics(c->text);
      }
    }
  }
  if (buttons.empty()) buttons.emplace_back(IDOK, "OK");
  // The entries point into the strings of buttons, caption and message, so none of those may
  // change while the box is in use.
  std::vector<SDL_MessageBoxButtonData> data;
  for (auto& b : buttons) {
    Uint32 flags = 0;
    if (b.first == defaultId) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (b.first == IDCANCEL) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    data.push_back(SDL_MessageBoxButtonData{flags, b.first, b.second.c_str()});
  }
  SDL_MessageBoxData box{};
  box.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  {
    Lock lock = Locked();
    Window* o = Find(TopLevel(owner));
    box.window = o ? o->sdl : nullptr;
  }
  box.title = caption.c_str();
  box.message = message.c_str();
  box.numbuttons = static_cast<int>(data.size());
  box.buttons = data.data();
  // A press that does not end the dialog, such as a refused input, brings the same box up again.
  while (!DialogEnded(dialog)) {
    int choice = -1;
    if (SDL_ShowMessageBox(&box, &choice) != 0) return false;
    if (choice < 0) {
      // Closing the box is Escape; a dialog that ignores it is ended as cancelled.
      Command(dialog, IDCANCEL);
      if (!DialogEnded(dialog)) EndDialog(dialog, IDCANCEL);
      break;
    }
    Command(dialog, choice);
  }
  return true;
}

// Also the way out when a box could not be shown. It tries the default button, then Cancel, then
// ends the dialog itself, so the dialog has ended on return.
void RunHeadless(HWND dialog) {
  int id = IDOK;
  {
    Lock lock = Locked();
    Window* d = Find(dialog);
    if (d && d->defaultId) id = d->defaultId;
  }
  Command(dialog, id);
  if (DialogEnded(dialog)) return;
  Command(dialog, IDCANCEL);
  // A dialog that neither its default button nor Escape ends would wait for a player who is
  // not there: it ends as one that could not be shown.
  if (!DialogEnded(dialog)) EndDialog(dialog, -1);
}

}  // namespace

namespace win32 {
namespace detail {

LRESULT CALLBACK DialogFrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The procedure is copied under the lock and called without it. It is still null while
  // DialogBoxParamA creates the controls, so messages from that time get the default handling.
  DLGPROC proc = nullptr;
  {
    Lock lock = Locked();
    Window* w = Find(hwnd);
    if (w) proc = w->dlgProc;
  }
  if (proc) {
    INT_PTR handled = proc(hwnd, message, wParam, lParam);
    // A nonzero answer means handled and becomes the result. WM_INITDIALOG's answer is returned
    // even when zero, because DialogBoxParamA reads it to decide about the focus.
    if (handled || message == WM_INITDIALOG) return handled;
  }
  switch (message) {
    case WM_CLOSE: Command(hwnd, IDCANCEL); return 0;
    case DM_GETDEFID: {
      Lock lock = Locked();
      Window* w = Find(hwnd);
      // The ID goes in the low word and the marker in the high word: default button 1 gives
      // 0x534B0001. Zero means there is no default.
      return w && w->defaultId ? MAKELONG(w->defaultId, DC_HASDEFID) : 0;
    }
    case DM_SETDEFID: {
      Lock lock = Locked();
      Window* w = Find(hwnd);
      // Changes the button that RunHeadless presses and, if set before the box is built, the one
      // that Return presses there.
      if (w) w->defaultId = static_cast<int>(wParam);
      return TRUE;
    }
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

// Handles EM_LIMITTEXT and the combo-box range under one lock; a message in that range without a
// case answers CB_ERR. The lock ends with the block, before DefWindowProcA is called.
LRESULT CALLBACK ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == EM_LIMITTEXT || (message >= CB_ADDSTRING && message <= CB_FINDSTRINGEXACT)) {
    Lock lock = Locked();
    Window* w = Find(hwnd);
    if (w == nullptr) return CB_ERR;
    std::vector<ComboItem>& items = w->items;
    int count = static_cast<int>(items.size());
    // The signed step brings a wParam of -1 back as -1, which CB_INSERTSTRING takes as the end of
    // the list and CB_FINDSTRINGEXACT as a search from the top.
    int index = static_cast<int>(static_cast<intptr_t>(wParam));
    const char* text = reinterpret_cast<const char*>(lParam);
    switch (message) {
      case EM_LIMITTEXT:
        w->textLimit = static_cast<size_t>(wParam);
        // A limit of 0 cuts nothing; a limit of 5 cuts "abcdefg" to "abcde" at once.
        if (w->textLimit && w->text.size() > w->textLimit) w->text.resize(w->textLimit);
        return 0;
      // count was taken before the item was added, so it is the new item's index: 0 in an empty
      // list.
      case CB_ADDSTRING: items.push_back(ComboItem{text ? text : "", 0}); return count;
      case CB_INSERTSTRING:
        if (index == -1) index = count;
        if (index < 0 || index > count) return CB_ERR;
        items.insert(items.begin() + index, ComboItem{text ? text : "", 0});
        // Keeps the same item selected: with item 2 selected, an insertion at 1 moves the
        // selection to 3. No selection (-1) is below every valid index and stays.
        if (w->curSel >= index) w->curSel++;
        return index;
      case CB_DELETESTRING:
        if (index < 0 || index >= count) return CB_ERR;
        items.erase(items.begin() + index);
        // Deleting the selected item leaves no selection; deleting one before it moves the
        // selection down, from 3 to 2 when item 1 goes.
        if (w->curSel == index)
          w->curSel = -1;
        else if (w->curSel > index)
          w->curSel--;
        return count - 1;
      case CB_GETCOUNT: return count;
      case CB_GETCURSEL: return w->curSel;
      case CB_SETCURSEL:
        // Passing -1 is the way to clear the selection, so CB_ERR is its normal answer too.
        if (index < 0 || index >= count) {
          w->curSel = -1;
          w->text.clear();
          return CB_ERR;
        }
        w->curSel = index;
        // The control's text follows the selection. No CBN_SELCHANGE is sent for it.
        w->text = items[static_cast<size_t>(index)].text;
        return index;
      case CB_GETITEMDATA:
        if (index < 0 || index >= count) return CB_ERR;
        // Stored data of -1 looks the same as CB_ERR to the caller.
        return items[static_cast<size_t>(index)].data;
      case CB_SETITEMDATA:
        if (index < 0 || index >= count) return CB_ERR;
        items[static_cast<size_t>(index)].data = lParam;
        return CB_OKAY;
      case CB_GETLBTEXTLEN:
        if (index < 0 || index >= count) return CB_ERR;
        return static_cast<LRESULT>(items[static_cast<size_t>(index)].text.size());
      case CB_GETLBTEXT: {
        // The caller sizes the buffer with CB_GETLBTEXTLEN, as the message has no size.
        if (index < 0 || index >= count || lParam == 0) return CB_ERR;
        const std::string& s = items[static_cast<size_t>(index)].text;
        char* out = reinterpret_cast<char*>(lParam);
        // The extra byte is the terminating null: a text of 5 characters needs a buffer of 6,
        // though both length messages answer 5.
        std::memcpy(out, s.c_str(), s.size() + 1);
        return static_cast<LRESULT>(s.size());
      }
      case CB_RESETCONTENT:
        items.clear();
        w->curSel = -1;
        return CB_OKAY;
      case CB_FINDSTRINGEXACT: {
        if (text == nullptr || count == 0) return CB_ERR;
        std::string wanted = win32::LowerAscii(text);
        // The search begins after the given item and wraps round, testing that item last: with 4
        // items and index 2 the order is 3, 0, 1, 2.
        int start = (index < 0 || index >= count) ? 0 : index + 1;
        for (int k = 0; k < count; ++k) {
          int i = (start + k) % count;
          if (win32::LowerAscii(items[static_cast<size_t>(i)].text) == wanted) return i;
        }
        return CB_ERR;
      }
      default: return CB_ERR;
    }
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace detail

int ShowDisplayMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  if (!HasDisplay()) return 0;
  struct Button {
    int id;
    const char* label;
  };
  std::vector<Button> buttons;
  buttons.reserve(3);  // also keeps GCC 12 from a false null-copy warning on the assignments below
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: buttons = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}}; break;
    case MB_ABORTRETRYIGNORE: buttons = {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}}; break;
    case MB_YESNOCANCEL: buttons = {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}}; break;
    case MB_YESNO: buttons = {{IDYES, "Yes"}, {IDNO, "No"}}; break;
    case MB_RETRYCANCEL: buttons = {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}}; break;
    // Unknown types get the OK box, matching the row MessageBoxDefaultAnswer falls back to, so the
    // default is a button that exists.
    default: buttons = {{IDOK, "OK"}}; break;
  }
  // The same default as without a display; one beyond the buttons is the first.
  int defaultId = MessageBoxDefaultAnswer(type);
  // Closing the box gives its negative answer.
  int closeId = buttons.front().id;
  // The second loop overrides the first, so Cancel wins over No: a Yes/No/Cancel box closes as
  // Cancel, Yes/No as No and Abort/Retry/Ignore as Abort, its first button.
  for (const Button& b : buttons) {
    if (b.id == IDNO) closeId = IDNO;
  }
  for (const Button& b : buttons) {
    if (b.id == IDCANCEL) closeId = IDCANCEL;
  }
  std::vector<SDL_MessageBoxButtonData> data;
  for (size_t i = 0; i < buttons.size(); ++i) {
    Uint32 flags = 0;
    // One button can carry both flags, as the only one of an OK box does.
    if (buttons[i].id == defaultId) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (buttons[i].id == closeId) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    data.push_back(SDL_MessageBoxButtonData{flags, buttons[i].id, buttons[i].label});
  }
  SDL_MessageBoxData box{};
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR: box.flags = SDL_MESSAGEBOX_ERROR; break;
    case MB_ICONWARNING: box.flags = SDL_MESSAGEBOX_WARNING; break;
    default: box.flags = SDL_MESSAGEBOX_INFORMATION; break;
  }
  box.flags |= SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  {
    // Held only to look up the owner's SDL window; SDL_ShowMessageBox blocks until the player
    // answers, and other threads need the lock meanwhile.
    Lock lock = Locked();
    Window* o = Find(TopLevel(owner));
    box.window = o ? o->sdl : nullptr;
  }
  box.title = caption ? caption : "";
  box.message = text ? text : "";
  box.numbuttons = static_cast<int>(data.size());
  box.buttons = data.data();
  int choice = -1;
  if (SDL_ShowMessageBox(&box, &choice) != 0) return 0;
  return choice < 0 ? closeId : choice;
}

}  // namespace win32

BOOL RegisterDialogResource(HINSTANCE, LPCSTR name, const DialogResource* dialog) {
  if (name == nullptr || dialog == nullptr || dialog->itemCount < 0 ||
      (dialog->itemCount > 0 && dialog->items == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Built in full before it is stored: an item without a class name fails the call and leaves an
  // earlier dialog of that name in place. The font fields are not kept.
  StoredDialog d;
  d.caption = dialog->caption ? dialog->caption : "";
  d.style = dialog->style;
  d.x = dialog->x;
  d.y = dialog->y;
  d.cx = dialog->cx;
  d.cy = dialog->cy;
  for (int i = 0; i < dialog->itemCount; ++i) {
    const DialogItemResource& it = dialog->items[i];
    if (it.className == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    d.items.push_back(StoredItem{it.id, it.className, it.text ? it.text : "", it.style, it.x, it.y, it.cx, it.cy});
  }
  Lock lock = Locked();
  Dialogs()[ResourceKey(name)] = std::move(d);
  return TRUE;
}

// Copies the text; a second registration of the same ID replaces the first.
BOOL RegisterStringResource(HINSTANCE, UINT id, LPCSTR text) {
  if (text == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Lock lock = Locked();
  Strings()[id] = text;
  return TRUE;
}

int LoadStringA(HINSTANCE, UINT id, LPSTR buffer, int bufferMax) {
  if (buffer == nullptr || bufferMax <= 0) return 0;
  Lock lock = Locked();
  auto it = Strings().find(id);
  if (it == Strings().end()) {
    buffer[0] = '\0';
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  // One byte is kept for the terminating null: "Hello" into a buffer of 4 gives "Hel" and returns
  // 3. A stored empty text also returns 0, but sets no error.
  size_t n = std::min(it->second.size(), static_cast<size_t>(bufferMax - 1));
  std::memcpy(buffer, it->second.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM initParam) {
  StoredDialog d;
  {
    Lock lock = Locked();
    auto it = templateName ? Dialogs().find(ResourceKey(templateName)) : Dialogs().end();
    if (it == Dialogs().end()) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return -1;
    }
    // A copy, so the lock can go before any window is made and a later registration under this
    // name cannot disturb the running dialog.
    d = it->second;
  }
  // The dialog's own window is created without WS_VISIBLE, as the message box stands in for it,
  // and without WS_CHILD, as it is a top-level window.
  DWORD style = (d.style | WS_POPUP | WS_CAPTION) & ~static_cast<DWORD>(WS_VISIBLE | WS_CHILD);
  HWND dialog = CreateWindowExA(0, "#32770", d.caption.c_str(), style, DluX(d.x), DluY(d.y), DluX(d.cx), DluY(d.cy),
                                owner, nullptr, instance, nullptr);
  if (dialog == nullptr) return -1;
  int defaultId = 0;
  HWND firstFocus = nullptr;
  for (const StoredItem& it : d.items) {
    HWND c = CreateWindowExA(0, it.className.c_str(), it.text.c_str(),
                             WS_CHILD | WS_VISIBLE | (it.style & ~static_cast<DWORD>(WS_POPUP)), DluX(it.x), DluY(it.y),
                             DluX(it.cx), DluY(it.cy), dialog, reinterpret_cast<HMENU>(static_cast<intptr_t>(it.id)),
                             instance, nullptr);
    if (c == nullptr) {
      DestroyWindow(dialog);
      return -1;
    }
    std::string cls = win32::LowerAscii(it.className);
    // The first default button in the table wins; later ones are ignored.
    if (cls == "button" && (it.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && defaultId == 0) {
      defaultId = it.id;
    }
    if (firstFocus == nullptr && cls != "static") firstFocus = c;
  }
  {
    Lock lock = Locked();
    Window* w = Find(dialog);
    if (w == nullptr) return -1;
    w->isDialog = true;
    w->dlgProc = proc;
    // Without a marked default, an existing OK button serves. GetDlgItem takes the lock again
    // while it is held here, so the lock must allow nesting in one thread.
    w->defaultId = defaultId ? defaultId : (GetDlgItem(dialog, IDOK) ? IDOK : 0);
  }
  // Nonzero asks for the focus to be set here; zero means the procedure has dealt with it.
  if (SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstFocus), initParam) && firstFocus) {
    SetFocus(firstFocus);
  }
  // The procedure may already have called EndDialog in WM_INITDIALOG; then no box appears and no
  // button is pressed.
  if (!DialogEnded(dialog)) {
    if (!win32::HasDisplay() || !RunOnDisplay(dialog, owner)) RunHeadless(dialog);
  }
  INT_PTR result = -1;
  {
    Lock lock = Locked();
    Window* w = Find(dialog);
    // The result lives in the window record, so it is read before DestroyWindow. If the window is
    // already gone, the result stays -1.
    if (w) result = w->dialogResult;
  }
  DestroyWindow(dialog);
  // The dialog procedure may have destroyed the owner in the meantime.
  if (owner && IsWindow(owner)) SetActiveWindow(owner);
  return result;
}

// Only marks the dialog and stores the result; the window lives on until DialogBoxParamA sees the
// mark, once the procedure has returned. A second call replaces the result.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  Lock lock = Locked();
  Window* w = Find(dialog);
  if (w == nullptr || !w->isDialog) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  w->dialogEnded = true;
  w->dialogResult = result;
  return TRUE;
}

HWND GetDlgItem(HWND dialog, int id) {
  Lock lock = Locked();
  for (HWND h : ChildrenInOrder(dialog)) {
    // Where controls share an ID, the first one created is found. Find cannot fail here, as the
    // lock has been held since the list was made.
    if (Find(h)->id == id) return h;
  }
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

// Answers 0 for a window that is missing or is not a child.
int GetDlgCtrlID(HWND control) {
  Lock lock = Locked();
  Window* w = Find(control);
  return w && (w->style & WS_CHILD) ? static_cast<int>(w->id) : 0;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR text, int maxCount) {
  if (text == nullptr || maxCount <= 0) return 0;
  HWND c = GetDlgItem(dialog, id);
  if (c == nullptr) {
    // A missing control leaves an empty text, so the caller can read the buffer either way.
    text[0] = '\0';
    return 0;
  }
  return static_cast<UINT>(GetWindowTextA(c, text, maxCount));
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SetWindowTextA(c, text) : FALSE;
}

// Returns 0 when the control is missing; GetDlgItem has then set ERROR_CONTROL_ID_NOT_FOUND.
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SendMessageA(c, message, wParam, lParam) : 0;
}
