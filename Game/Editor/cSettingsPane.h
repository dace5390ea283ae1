// The editor pane of the scenario's rules: victory type, age, neutral strength, resource set-up,
// fog of war, hidden map, resigning computer players, shared visibility, and which of these are
// fixed for a game.
#pragma once

#include <cstdint>

#include "Game/Editor/cSimpleMenu.h"

class cSettingsPane : public cEditorPane<cSettingsPane> {
public:
  cSettingsPane();
  int16_t OnOpen() override;
  virtual void FillLists();
  void ShowRules();
  void Apply();
};
