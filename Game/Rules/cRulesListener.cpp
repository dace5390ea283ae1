/*
 * Passes a game end or a group deletion to the registered listeners, in the order they were added.
 */
#include "Game/Rules/cRulesListener.h"

#include <algorithm>

std::vector<cRulesListener*>& cRulesListeners::List() {
  static std::vector<cRulesListener*> listeners;
  return listeners;
}

void cRulesListeners::Add(cRulesListener* listener) {
  std::vector<cRulesListener*>& list = List();
  // A null or an already listed pointer is ignored, so a listener hears an event once.
  if (listener && std::find(list.begin(), list.end(), listener) == list.end()) list.push_back(listener);
}

void cRulesListeners::Remove(cRulesListener* listener) {
  std::vector<cRulesListener*>& list = List();
  list.erase(std::remove(list.begin(), list.end(), listener), list.end());
}

void cRulesListeners::GameEnded(int mode, int side, const char* reasonKey) {
  // The loop walks the list itself, so a listener must not add or remove one from inside the call.
  for (cRulesListener* listener : List()) listener->GameEnded(mode, side, reasonKey);
}

void cRulesListeners::GroupDeleted(int32_t groupId) {
  for (cRulesListener* listener : List()) listener->GroupDeleted(groupId);
}
