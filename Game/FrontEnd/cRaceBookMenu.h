// The race book: pages about the races, opened from the main menu.
#pragma once

#include <cstdint>

struct UserDrawRecord;

struct cRaceBookMenu {
  // True when the page opened.
  static bool OpenPage(int page, int kind);
};

// The book's picture, drawn into its widget's rectangle.
void RaceBookPictureCallback(int32_t value, UserDrawRecord* record);
