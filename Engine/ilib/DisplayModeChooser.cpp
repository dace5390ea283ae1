/*
 * Fills a modal dialog with the Direct3D adapters and their usable display modes and hands the
 * player's choice back to the caller. choose_display_mode loads the adapters into g_adapters,
 * resets display_mode_selection and opens the dialog; the dialog procedure edits that selection as
 * the lists change, and the outputs are copied from it after OK. Each mode item carries its format
 * position and mode index packed in its item data, so no separate mode table is kept. This state
 * is global, so one chooser can run at a time.
 */
#include "Engine/ilib/DisplayModeChooser.h"

#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/DisplayMode.h"
#include "Engine/ilib/TextFormat.h"

#include <cstring>

const D3DFORMAT chooser_formats[CHOOSER_FORMAT_COUNT] = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_A2R10G10B10,
                                                         D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_R5G6B5};

DisplayModeSelection display_mode_selection = {0, 0, D3DFMT_X8R8G8B8};

namespace {

const char kDialogName[] = "Select Device";

const DialogItemResource kItems[] = {
    {-1, "STATIC", "Select Device and Video Mode", SS_LEFT, 7, 7, 200, 10},
    {IDC_ADAPTER_LIST, "COMBOBOX", "", CBS_DROPDOWNLIST, 7, 20, 200, 100},
    {IDC_MODE_LIST, "COMBOBOX", "", CBS_DROPDOWNLIST, 7, 38, 200, 100},
    {IDOK, "BUTTON", "OK", BS_DEFPUSHBUTTON, 100, 58, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", BS_PUSHBUTTON, 157, 58, 50, 14},
};
const DialogResource kDialog = {"Select Device",
                                DS_MODALFRAME | DS_CENTER,
                                0,
                                0,
                                214,
                                79,
                                "MS Sans Serif",
                                8,
                                kItems,
                                static_cast<int>(sizeof kItems / sizeof kItems[0])};

struct AdapterTable {
  int count;
  D3DADAPTER_IDENTIFIER9 identifiers[CHOOSER_MAX_ADAPTERS];
};
AdapterTable g_adapters;

LRESULT list_message(HWND dialog, int list, UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
  return SendDlgItemMessageA(dialog, list, message, wparam, lparam);
}

// A negative index is the combo box's error result (CB_ERR or CB_ERRSPACE); no value is attached
// then, and the caller gets the error back.
int add_item(HWND dialog, int list, const char* text, DWORD value) {
  const LRESULT index = list_message(dialog, list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  if (index >= 0) list_message(dialog, list, CB_SETITEMDATA, static_cast<WPARAM>(index), value);
  return static_cast<int>(index);
}

// The mode behind a mode-list item; false when the item or its mode cannot be read.
bool mode_of_item(DWORD value, D3DDISPLAYMODE* mode) {
  const unsigned position = HIWORD(value);
  // A failed CB_GETITEMDATA yields -1, whose high word is 65535, so the range test also rejects
  // unreadable items.
  if (position >= CHOOSER_FORMAT_COUNT || !RenderDevice::d3d) return false;
  return SUCCEEDED(RenderDevice::d3d->EnumAdapterModes(display_mode_selection.adapter, chooser_formats[position],
                                                       LOWORD(value), mode));
}

// Unpacks an item value into the selection: 0x00030007 means format position 3, D3DFMT_X1R5G5B5,
// and mode index 7. A position outside the format table leaves the selection as it was.
void take_item(DWORD value) {
  const unsigned position = HIWORD(value);
  if (position >= CHOOSER_FORMAT_COUNT) return;
  display_mode_selection.mode_index = LOWORD(value);
  display_mode_selection.format = chooser_formats[position];
}

// Appends the modes of the adapter held in display_mode_selection. It does not empty the list
// first, so a caller that refills it must reset the content beforehand.
void fill_mode_list(HWND dialog) {
  IDirect3D9* d3d = RenderDevice::d3d;
  if (!d3d) return;
  const UINT adapter = static_cast<UINT>(display_mode_selection.adapter);
  for (int position = 0; position < CHOOSER_FORMAT_COUNT; ++position) {
    const D3DFORMAT format = chooser_formats[position];
    UINT count = d3d->GetAdapterModeCount(adapter, format);
    if (count > 0x10000) count = 0x10000;  // an item keeps the index in 16 bits
    for (UINT j = 0; j < count; ++j) {
      D3DDISPLAYMODE mode;
      if (FAILED(d3d->EnumAdapterModes(adapter, format, j, &mode))) continue;
      // Skipped modes still advance j, so the value stored with an item is the adapter's own mode
      // index and not the item's place in the list.
      if (find_display_mode(static_cast<int>(mode.Width), static_cast<int>(mode.Height)) == -1) continue;
      if (!format_supported(adapter, mode.Format)) continue;
      const char* text =
          text_format("%1d x %2d x %3d %4z%4?{Hz|}", static_cast<int>(mode.Width), static_cast<int>(mode.Height),
                      format_bytes_per_pixel(format) * 8, static_cast<int>(mode.RefreshRate));
      add_item(dialog, IDC_MODE_LIST, text, (static_cast<DWORD>(position) << 16) | j);
    }
  }
}

// Prefers the first item that has the size of display mode row 6 and a 4-byte format, then the
// first item of that size, then item 0. If items 2 and 5 both have the size but only 5 has 4 bytes
// per pixel, 5 is taken. Without row 6 every item is skipped and item 0 is used.
void select_default_mode(HWND dialog) {
  const DisplayMode* current = get_display_mode(6);
  const int count = static_cast<int>(list_message(dialog, IDC_MODE_LIST, CB_GETCOUNT));
  if (count <= 0) return;
  int same_size = -1, taken = -1;
  for (int i = 0; i < count && taken < 0; ++i) {
    const DWORD value = static_cast<DWORD>(list_message(dialog, IDC_MODE_LIST, CB_GETITEMDATA, i));
    D3DDISPLAYMODE mode;
    if (!current || !mode_of_item(value, &mode)) continue;
    if (static_cast<int>(mode.Width) != current->width || static_cast<int>(mode.Height) != current->height) continue;
    if (same_size < 0) same_size = i;
    if (HIWORD(value) < CHOOSER_FORMAT_COUNT && format_bytes_per_pixel(chooser_formats[HIWORD(value)]) == 4) taken = i;
  }
  if (taken < 0) taken = same_size >= 0 ? same_size : 0;
  // CB_SETCURSEL sends no CBN_SELCHANGE, so the selection has to be stored here as well as shown.
  take_item(static_cast<DWORD>(list_message(dialog, IDC_MODE_LIST, CB_GETITEMDATA, taken)));
  list_message(dialog, IDC_MODE_LIST, CB_SETCURSEL, taken);
}

void display_mode_dialog_init(HWND dialog) {
  for (int i = 0; i < g_adapters.count; ++i) {
    char description[MAX_DEVICE_IDENTIFIER_STRING];
    std::memcpy(description, g_adapters.identifiers[i].Description, sizeof description);
    // Ends the text even when the description fills its whole field.
    description[sizeof description - 1] = 0;
    add_item(dialog, IDC_ADAPTER_LIST, description, static_cast<DWORD>(i));
  }
  // The list has no CBS_SORT style, so items stay in the order added and an adapter's number is
  // also its list position.
  list_message(dialog, IDC_ADAPTER_LIST, CB_SETCURSEL, display_mode_selection.adapter);
  fill_mode_list(dialog);
  select_default_mode(dialog);
  SetFocus(GetDlgItem(dialog, IDC_ADAPTER_LIST));
}

void on_adapter_change(HWND dialog) {
  const LRESULT position = list_message(dialog, IDC_ADAPTER_LIST, CB_GETCURSEL);
  if (position < 0 || position == display_mode_selection.adapter) return;
  const LRESULT adapter = list_message(dialog, IDC_ADAPTER_LIST, CB_GETITEMDATA, position);
  if (adapter < 0 || adapter >= g_adapters.count) return;
  // Must be stored before the refill, because fill_mode_list and mode_of_item read the adapter
  // from the selection.
  display_mode_selection.adapter = static_cast<int>(adapter);
  list_message(dialog, IDC_MODE_LIST, CB_RESETCONTENT);
  fill_mode_list(dialog);
  select_default_mode(dialog);
}

}  // namespace

int find_display_mode(int width, int height) {
  // Row 6, which select_default_mode uses for the preferred size, is not part of this search.
  for (int i = 0; i < 6; ++i) {
    const DisplayMode* row = get_display_mode(i);
    if (row && row->width == width && row->height == height) return i;
  }
  return -1;
}

bool format_supported(UINT adapter, D3DFORMAT display_format) {
  const D3DFORMAT back = RenderDevice::choose_back_buffer_format(adapter, display_format, FALSE);
  if (back == D3DFMT_UNKNOWN) return false;
  const int bits = format_bits(back);
  return bits == 16 || bits == 32;
}

INT_PTR CALLBACK display_mode_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: display_mode_dialog_init(dialog); return FALSE;  // the focus is set
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      const int code = HIWORD(wparam);
      if (id == IDOK && code == BN_CLICKED) {
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (id == IDCANCEL && code == BN_CLICKED) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      // Any notification code from this list gets here; on_adapter_change returns early while the
      // selected position still equals the current adapter.
      if (id == IDC_ADAPTER_LIST) {
        on_adapter_change(dialog);
        return TRUE;
      }
      if (id == IDC_MODE_LIST && code == CBN_SELCHANGE) {
        const LRESULT position = list_message(dialog, IDC_MODE_LIST, CB_GETCURSEL);
        if (position >= 0) take_item(static_cast<DWORD>(list_message(dialog, IDC_MODE_LIST, CB_GETITEMDATA, position)));
        return TRUE;
      }
      return FALSE;
    }
    default: return FALSE;
  }
}

int choose_display_mode(HINSTANCE instance, HWND owner, int* adapter, int* mode_index, D3DFORMAT* format) {
  IDirect3D9* d3d = RenderDevice::d3d;
  const UINT count = d3d ? d3d->GetAdapterCount() : 0;
  if (count == 0) return 0;
  g_adapters.count = count > CHOOSER_MAX_ADAPTERS ? CHOOSER_MAX_ADAPTERS : static_cast<int>(count);
  for (int i = 0; i < g_adapters.count; ++i) {
    // A failed query leaves a zeroed entry instead of dropping the adapter, so list positions keep
    // matching adapter numbers.
    if (FAILED(d3d->GetAdapterIdentifier(i, 0, &g_adapters.identifiers[i])))
      std::memset(&g_adapters.identifiers[i], 0, sizeof g_adapters.identifiers[i]);
  }
  // The selection outlives the call, so a choice left by an earlier dialog has to be cleared
  // before this one starts from adapter 0.
  display_mode_selection = {0, 0, D3DFMT_X8R8G8B8};

  RegisterDialogResource(instance, kDialogName, &kDialog);
  // Cancel ends the dialog with 0 and a dialog that cannot be created gives -1; in both cases the
  // caller's variables stay untouched.
  if (DialogBoxParamA(instance, kDialogName, owner, display_mode_dialog_proc, 0) != IDOK) return 0;
  if (adapter) *adapter = display_mode_selection.adapter;
  if (mode_index) *mode_index = display_mode_selection.mode_index;
  if (format) *format = display_mode_selection.format;
  return 1;
}
