// The scenario editor's tool panel: its panes (terrain, objects, sides, ...) and their radio
// buttons.
#pragma once

#include <cstdint>

struct cEditorPanel {
  static void Open();
  static void Close();
  static void SetRadioButton(const char* name, int32_t value);
  static void SelectPane(int index);
};
