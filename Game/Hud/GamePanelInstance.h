// The one instance of a HUD panel that belongs to a game: none outside a game (running or a saved
// one loading), made on first use in one, and forgotten when the panel goes with the HUD.
#pragma once

#include "Game/Scenario/GameMode.h"

template <class T>
class GamePanelInstance {
public:
  static T* Get() {
    if (!cGameMode::Get().IsGame()) return nullptr;
    if (!s_instance) s_instance = new T();
    return s_instance;
  }
  static bool Has() { return s_instance != nullptr; }
  static void Destroy() {
    T* panel = s_instance;
    s_instance = nullptr;
    delete panel;
  }
  // A panel deleted by other hands leaves no pointer to itself behind.
  static void Forget(const T* panel) {
    if (s_instance == panel) s_instance = nullptr;
  }

private:
  static inline T* s_instance = nullptr;
};
