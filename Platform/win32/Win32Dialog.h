// Modal dialogs and the program's string table.
//
// Dialog and string resources are compiled into the program as tables: the module that owns
// a dialog registers its resource at start-up, as the system's resource script would have
// bound it. DialogBoxParamA then builds the dialog and its controls, sends WM_INITDIALOG and
// keeps every control's text, so Get/SetDlgItemText and the combo-box messages work whether or
// not anything is shown. With a display the dialog is put before the player as a message box
// of its texts with its push buttons; a press arrives as WM_COMMAND. Without a display the
// dialog ends through its default button, as Enter would.
#pragma once

#include "Platform/win32/Win32MessageBox.h"
#include "Platform/win32/Win32Window.h"

typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

#define ERROR_CONTROL_ID_NOT_FOUND 1421L

// Control styles.
#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_TYPEMASK 0x0000000FL
#define ES_LEFT 0x0000L
#define ES_MULTILINE 0x0004L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_WANTRETURN 0x1000L
#define SS_LEFT 0x00000000L
#define SS_CENTER 0x00000001L
#define CBS_DROPDOWN 0x0002L
#define CBS_DROPDOWNLIST 0x0003L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_CENTER 0x0800L

// Notifications in the high word of WM_COMMAND's wParam.
#define BN_CLICKED 0
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define EN_CHANGE 0x0300

// Dialog and control messages.
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DC_HASDEFID 0x534B
#define EM_LIMITTEXT 0x00C5
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_SETCURSEL 0x014E
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_FINDSTRINGEXACT 0x0158
#define CB_OKAY 0
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)

// One control of a dialog resource. Coordinates are dialog units.
struct DialogItemResource {
  int id;
  const char* className;  // "BUTTON", "EDIT", "STATIC", "COMBOBOX"
  const char* text;
  DWORD style;  // BS_DEFPUSHBUTTON marks the default button
  short x, y, cx, cy;
};

struct DialogResource {
  const char* caption;
  DWORD style;
  short x, y, cx, cy;
  const char* fontName;
  WORD fontSize;
  const DialogItemResource* items;
  int itemCount;
};

// Binds a dialog resource to a name (MAKEINTRESOURCE(id) or a text, case-insensitive); the
// resource is copied. Registering the same name again replaces it.
BOOL RegisterDialogResource(HINSTANCE instance, LPCSTR name, const DialogResource* dialog);
BOOL RegisterStringResource(HINSTANCE instance, UINT id, LPCSTR text);

int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax);
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM initParam);
BOOL EndDialog(HWND dialog, INT_PTR result);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR text, int maxCount);
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);

inline int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax) {
  return LoadStringA(instance, id, buffer, bufferMax);
}
inline INT_PTR DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM initParam) {
  return DialogBoxParamA(instance, templateName, owner, proc, initParam);
}
inline INT_PTR DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc) {
  return DialogBoxParamA(instance, templateName, owner, proc, 0);
}
inline UINT GetDlgItemText(HWND dialog, int id, LPSTR text, int maxCount) {
  return GetDlgItemTextA(dialog, id, text, maxCount);
}
inline BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text) { return SetDlgItemTextA(dialog, id, text); }
inline LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendDlgItemMessageA(dialog, id, message, wParam, lParam);
}

namespace win32 {

// Shows a message box of the given MB_ type on the display and returns the ID of the choice;
// closing the box counts as its negative answer (Cancel, else No, else the first button).
// Returns 0 when there is no display or the box could not be shown. MessageBoxA uses it.
int ShowDisplayMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

}  // namespace win32
