// What the player's side of the program hears of the game's rules: the game ended on this
// machine (the input lets go of the map, the notice and the end scene show the result) and a
// group of armies was deleted (the group shortcuts that named it forget it). The rules own the
// list and call it; they name none of its listeners, which the application registers in one
// place when it starts and takes off when it ends.
#pragma once

#include <cstdint>

#include "Framework/Base/ListenerList.h"

class cRulesListener {
public:
  virtual ~cRulesListener() = default;
  // Mode 0 defeat, 1 victory; the side shown (-1 none) and the text key (null none).
  virtual void GameEnded(int /*mode*/, int /*side*/, const char* /*reasonKey*/) {}
  virtual void GroupDeleted(int32_t /*groupId*/) {}
  // The local side's demonstones changed (one activated, used, or cooling down): the buttons
  // that offer their powers show them anew.
  virtual void DemonstonesChanged(int /*side*/) {}
};

class cRulesListeners : public ListenerList<cRulesListener> {
public:
  static void GameEnded(int mode, int side, const char* reasonKey) {
    Each([&](cRulesListener& l) { l.GameEnded(mode, side, reasonKey); });
  }
  static void GroupDeleted(int32_t groupId) {
    Each([&](cRulesListener& l) { l.GroupDeleted(groupId); });
  }
  static void DemonstonesChanged(int side) {
    Each([&](cRulesListener& l) { l.DemonstonesChanged(side); });
  }
};
