/*
 * Runs modal dialogs from templates held in memory and checks what their procedures experienced. A
 * test registers its template and strings, clears the global result record, runs the dialog and
 * compares the record afterwards. The records are global because a dialog procedure has a fixed
 * signature and the dialog is gone by the time DialogBoxParamA returns. No player is present, so a
 * dialog has to end through its own default button.
 */
#include "Platform/win32/Win32Dialog.h"

#include "Win32WindowTestSupport.h"

#include <string>

namespace QM_FILE_LOCAL {

using namespace win32test;

class Win32Dialog : public WindowTest {};

// A dialog shaped like the crash report: Send is the default button, the e-mail edit, texts
// filled from the string table, and a button that does not end the dialog.
const DialogItemResource kReportItems[] = {
    {IDOK, "BUTTON", "&Send", BS_DEFPUSHBUTTON, 60, 200, 50, 14},
    {1000, "EDIT", "", ES_AUTOHSCROLL, 80, 170, 90, 12},
    {1002, "STATIC", "", SS_CENTER, 7, 7, 170, 20},
    {1007, "BUTTON", "View", BS_PUSHBUTTON, 7, 200, 50, 14},
    {1010, "EDIT", "", ES_MULTILINE, 7, 100, 170, 60},
};
// The last number is the count of rows in kReportItems and has to change with them.
const DialogResource kReport = {"Bug Report", DS_MODALFRAME, 0, 0, 183, 221, "Times New Roman", 9, kReportItems, 5};

// What ReportProc saw during one run. The test assigns a fresh ReportRun first, so nothing from an
// earlier dialog can satisfy a check.
struct ReportRun {
  std::vector<UINT> messages;
  LPARAM initParam = 0;
  std::string email;
  std::string statusText;
};
ReportRun g_run;

// WM_INITDIALOG fills the controls and WM_COMMAND reads them back, so the texts must survive in
// the controls between the two messages.
INT_PTR CALLBACK ReportProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  g_run.messages.push_back(message);
  char buf[128];
  switch (message) {
    case WM_INITDIALOG:
      g_run.initParam = lParam;
      // String 2 must be registered before the dialog starts, since its text is copied into
      // control 1002 here.
      LoadStringA(nullptr, 2, buf, sizeof(buf));
      SetDlgItemTextA(dlg, 1002, buf);
      SetDlgItemTextA(dlg, 1000, "player@example.org");
      SetFocus(GetDlgItem(dlg, IDOK));
      // FALSE tells the dialog code that the focus was set here and must not be moved to the first
      // control.
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        // The limit of 32 includes the terminator; the 18 characters of the address fit. The text
        // is copied to g_run before buf is used again.
        GetDlgItemTextA(dlg, 1000, buf, 32);
        g_run.email = buf;
        GetDlgItemTextA(dlg, 1002, buf, sizeof(buf));
        g_run.statusText = buf;
        EndDialog(dlg, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        // Cancel ends with 0, so the IDOK expected by the test can only come from the Send button.
        EndDialog(dlg, 0);
        return TRUE;
      }
      return FALSE;
    default: return FALSE;
  }
}

INT_PTR CALLBACK DeafProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

TEST_F(Win32Dialog, WithoutADisplayTheDefaultButtonEndsTheDialog) {
  ASSERT_TRUE(RegisterStringResource(nullptr, 2, "This application has encountered an error."));
  ASSERT_TRUE(RegisterDialogResource(nullptr, MAKEINTRESOURCEA(101), &kReport));
  HWND owner = MakeWindow();
  g_run = ReportRun{};
  // 1234 has to arrive unchanged as the lParam of WM_INITDIALOG.
  INT_PTR r = DialogBoxParamA(nullptr, MAKEINTRESOURCEA(101), owner, ReportProc, 1234);
  EXPECT_EQ(r, IDOK);
  ASSERT_FALSE(g_run.messages.empty());
  EXPECT_EQ(g_run.initParam, 1234);
  EXPECT_EQ(g_run.email, "player@example.org");
  EXPECT_EQ(g_run.statusText, "This application has encountered an error.");
  // The owner was deactivated for the dialog and is active again afterwards; the program as a
  // whole stayed the active one.
  EXPECT_EQ(GetActiveWindow(), owner);
  // Only the low word of wParam is kept, as it holds the activation state. The list must show
  // exactly one loss and one return, in that order.
  std::vector<WPARAM> ownerActivation;
  for (const Received& r : Log()) {
    EXPECT_FALSE(r.hwnd == owner && r.message == WM_ACTIVATEAPP);
    if (r.hwnd == owner && r.message == WM_ACTIVATE) ownerActivation.push_back(LOWORD(r.wParam));
  }
  EXPECT_EQ(ownerActivation, (std::vector<WPARAM>{WA_INACTIVE, WA_ACTIVE}));
}

TEST_F(Win32Dialog, MissingTemplateOrDeafProcedureFails) {
  // No template is registered under 999, so the call fails with -1 before ReportProc can run.
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(999), nullptr, ReportProc, 0), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  // A dialog that reacts to neither its default button nor Escape cannot wait for a player.
  ASSERT_TRUE(RegisterDialogResource(nullptr, "Deaf", &kReport));
  // Registered as "Deaf" and asked for as "DEAF": template names are found without regard to case,
  // so the -1 comes from the procedure and not from the lookup.
  EXPECT_EQ(DialogBoxParamA(nullptr, "DEAF", nullptr, DeafProc, 0), -1);
}

const DialogItemResource kSelectItems[] = {
    {IDOK, "BUTTON", "OK", BS_DEFPUSHBUTTON, 0, 0, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", BS_PUSHBUTTON, 60, 0, 50, 14},
    {1000, "COMBOBOX", "", CBS_DROPDOWNLIST, 0, 20, 150, 100},
    {1001, "COMBOBOX", "", CBS_DROPDOWNLIST, 0, 40, 150, 100},
};
const DialogResource kSelect = {"Select Device", DS_MODALFRAME, 0, 0, 200, 80, nullptr, 0, kSelectItems, 4};

// Answers collected while the combo boxes exist, for checking once the dialog has closed.
struct ComboResults {
  LRESULT count = 0, sel = 0, data = 0, len = 0, badData = 0, afterReset = 0, selAfterReset = 0, found = 0,
          insertAt = 0, deleted = 0;
  std::string text;
  char itemText[64] = {};
};
ComboResults g_combo;

INT_PTR CALLBACK SelectProc(HWND dlg, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    const char* modes[] = {"640 x 480 x 32 60Hz", "800 x 600 x 32 60Hz", "1024 x 768 x 32 60Hz"};
    for (int i = 0; i < 3; ++i) {
      // CB_ADDSTRING returns the index of the new item, which the next message needs to attach its
      // data.
      LRESULT at = SendDlgItemMessageA(dlg, 1001, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(modes[i]));
      // The low word holds i and the high word 1. For i = 2 this gives 0x00010002, the MAKELONG(2,
      // 1) checked later.
      SendDlgItemMessageA(dlg, 1001, CB_SETITEMDATA, static_cast<WPARAM>(at), MAKELONG(i, 0) | (1 << 16));
    }
    g_combo.count = SendDlgItemMessageA(dlg, 1001, CB_GETCOUNT, 0, 0);
    SendDlgItemMessageA(dlg, 1001, CB_SETCURSEL, 2, 0);
    g_combo.sel = SendDlgItemMessageA(dlg, 1001, CB_GETCURSEL, 0, 0);
    g_combo.data = SendDlgItemMessageA(dlg, 1001, CB_GETITEMDATA, 2, 0);
    // Three items have indexes 0 to 2, so 3 is the first invalid one.
    g_combo.badData = SendDlgItemMessageA(dlg, 1001, CB_GETITEMDATA, 3, 0);
    g_combo.len = SendDlgItemMessageA(dlg, 1001, CB_GETLBTEXTLEN, 1, 0);
    SendDlgItemMessageA(dlg, 1001, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(g_combo.itemText));
    char shown[64];
    // The text of a drop-down list is its selected item, here index 2.
    GetDlgItemTextA(dlg, 1001, shown, sizeof(shown));
    g_combo.text = shown;
    // -1 starts the search at the top. It must run before the insertion below, which moves this
    // item from index 1 to 2.
    g_combo.found = SendDlgItemMessageA(dlg, 1001, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                        reinterpret_cast<LPARAM>("800 X 600 X 32 60HZ"));
    g_combo.insertAt = SendDlgItemMessageA(dlg, 1001, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("first"));
    // Four items exist by now, so index 7 is refused.
    g_combo.deleted = SendDlgItemMessageA(dlg, 1001, CB_DELETESTRING, 7, 0);
    SendDlgItemMessageA(dlg, 1000, CB_RESETCONTENT, 0, 0);
    SendDlgItemMessageA(dlg, 1001, CB_RESETCONTENT, 0, 0);
    // A reset must drop the selection along with the items.
    g_combo.afterReset = SendDlgItemMessageA(dlg, 1001, CB_GETCOUNT, 0, 0);
    g_combo.selAfterReset = SendDlgItemMessageA(dlg, 1001, CB_GETCURSEL, 0, 0);
    return TRUE;
  }
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    // The result is 1 for OK and 0 for Cancel, so the test can tell which button ended the dialog.
    EndDialog(dlg, LOWORD(wParam) == IDOK ? 1 : 0);
    return TRUE;
  }
  return FALSE;
}

TEST_F(Win32Dialog, ComboBoxMessagesKeepItemsDataAndSelection) {
  ASSERT_TRUE(RegisterDialogResource(nullptr, "Select Device", &kSelect));
  g_combo = ComboResults{};
  EXPECT_EQ(DialogBoxParamA(nullptr, "select device", nullptr, SelectProc, 0), 1);
  EXPECT_EQ(g_combo.count, 3);
  EXPECT_EQ(g_combo.sel, 2);
  EXPECT_EQ(g_combo.data, MAKELONG(2, 1));
  EXPECT_EQ(g_combo.badData, CB_ERR);
  EXPECT_EQ(g_combo.len, 19);
  EXPECT_STREQ(g_combo.itemText, "800 x 600 x 32 60Hz");
  EXPECT_EQ(g_combo.text, "1024 x 768 x 32 60Hz");
  EXPECT_EQ(g_combo.found, 1);
  EXPECT_EQ(g_combo.insertAt, 0);
  EXPECT_EQ(g_combo.deleted, CB_ERR);
  EXPECT_EQ(g_combo.afterReset, 0);
  EXPECT_EQ(g_combo.selAfterReset, CB_ERR);
}

TEST_F(Win32Dialog, StringTableCopiesAreBoundedAndTerminated) {
  ASSERT_TRUE(RegisterStringResource(nullptr, 6, "Send"));
  // Filled with 'x' so that a missing terminator would show. Three bytes hold "Se" and the
  // terminator, and the returned 2 leaves the terminator out.
  char buf[3] = {'x', 'x', 'x'};
  EXPECT_EQ(LoadStringA(nullptr, 6, buf, sizeof(buf)), 2);
  EXPECT_STREQ(buf, "Se");
  // An unknown string still empties the buffer, so the old "Se" must be gone.
  EXPECT_EQ(LoadStringA(nullptr, 77, buf, sizeof(buf)), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(LoadStringA(nullptr, 6, buf, 0), 0);
}

TEST_F(Win32Dialog, MessageBoxNeedsADisplay) {
  // 0 is no button's result, so a caller can see that no box was shown.
  EXPECT_EQ(win32::ShowDisplayMessageBox(nullptr, "text", "Quelmarch", 0x10), 0);
}

}  // namespace QM_FILE_LOCAL
