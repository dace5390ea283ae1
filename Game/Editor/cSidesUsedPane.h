// The editor panes of the scenario's sides and rules: which of the eight sides the scenario
// has, the settings of one side, and the scenario's rules. Every change is written into the
// editor's scenario model at once.
#pragma once

#include <cstdint>

#include "Game/Editor/cSimpleMenu.h"

class cSidesUsedPane : public cRefreshedPane<cSidesUsedPane> {
public:
  cSidesUsedPane();
  virtual void Refresh();
  // A side unchecked is deleted (its buildings become neutral), one checked and missing is made
  // with its defaults.
  void Apply();
};
