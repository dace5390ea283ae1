// The loading screen: a bar to 100 and a line of text.
#pragma once

#include <cstdint>

struct UserDrawRecord;

struct cProgressScreen {
  static void Open(int32_t maximum);
  static void Show(int16_t percent, const char* text);
  static void Close();
};

// The screen's bar, drawn into its widget's rectangle.
void ProgressScreenDrawBar(int32_t value, UserDrawRecord* record);
