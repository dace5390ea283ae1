// The "Select Device" dialog: the player picks a graphics adapter and a full-screen display
// mode (size, colour depth, refresh rate) among the sizes of the engine's display mode table.
#pragma once

#include "Platform/d3d9/D3D9.h"
#include "Platform/win32/Win32Dialog.h"

#include <cstdint>

enum {
  CHOOSER_MAX_ADAPTERS = 16,
  CHOOSER_FORMAT_COUNT = 6,
  IDC_ADAPTER_LIST = 1000,
  IDC_MODE_LIST = 1001,
};

// Display formats in the order they are offered. A mode-list item's value is the format's
// position here in the high 16 bits and the mode's index in the adapter's list for that
// format in the low 16 bits.
extern const D3DFORMAT chooser_formats[CHOOSER_FORMAT_COUNT];

struct DisplayModeSelection {
  int adapter;
  uint16_t mode_index;
  D3DFORMAT format;
};

// The dialog's current selection; the outputs of an OK.
extern DisplayModeSelection display_mode_selection;

// 1 when the player pressed OK (the outputs are set); 0 when there is no adapter, the dialog
// could not be shown or the player cancelled. Without a display the dialog ends at once with
// its default, OK.
int choose_display_mode(HINSTANCE instance, HWND owner, int* adapter, int* mode_index, D3DFORMAT* format);

// Index 0..5 of the first display-mode row of this size, -1 when none.
int find_display_mode(int width, int height);
// The adapter takes the display format in full screen with a 16- or 32-bit back buffer.
bool format_supported(UINT adapter, D3DFORMAT display_format);

INT_PTR CALLBACK display_mode_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
