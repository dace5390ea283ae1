// The editor pane of one side: race, civilisation or realm, resources, starting units, team,
// computer difficulty, and which of these a player may not change.
#pragma once

#include <cstdint>

#include "Game/Editor/cSimpleMenu.h"

class cEditorSide;

class cSidesPane : public cRefreshedPane<cSidesPane> {
public:
  cSidesPane();
  virtual void Refresh();
  // Stores the side and opens the pane.
  virtual void SetSide(int16_t side);
  // Nothing is written for a side that does not exist.
  void Apply();
  // The model's side of the stored index, null when there is none.
  cEditorSide* Side() const;
  // "[SIDEN]" with the side's number (its index + 1) in the named widget.
  static void ShowHeading(cVorlMenu* menu, const char* name, int side);

  int16_t m_side = 0;
};
