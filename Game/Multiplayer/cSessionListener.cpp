#include "Game/Multiplayer/cSessionListener.h"

#include <algorithm>

std::vector<cSessionListener*>& cSessionListeners::List() {
  static std::vector<cSessionListener*> listeners;
  return listeners;
}

void cSessionListeners::Add(cSessionListener* listener) {
  std::vector<cSessionListener*>& list = List();
  if (listener && std::find(list.begin(), list.end(), listener) == list.end()) list.push_back(listener);
}

void cSessionListeners::Remove(cSessionListener* listener) {
  std::vector<cSessionListener*>& list = List();
  list.erase(std::remove(list.begin(), list.end(), listener), list.end());
}

void cSessionListeners::HostLeft() {
  for (cSessionListener* listener : List()) listener->HostLeft();
}

void cSessionListeners::SessionClosed() {
  for (cSessionListener* listener : List()) listener->SessionClosed();
}
