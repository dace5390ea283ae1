// The one instance of a HUD panel. The floating manager owns the panels it shows and may delete
// one itself, so a panel forgets itself in its destructor (ForgetInstance), and DestroyInstance
// lets go of the pointer before deleting, so that nothing the panel's teardown calls reaches the
// panel being deleted.
#pragma once

#include "Framework/Base/Singleton.h"
#include "Game/Scenario/GameMode.h"

template <class T>
class HudPanelInstance : public SingletonBase<T> {
public:
  static void DestroyInstance() { Singleton<T>::Discard(); }

protected:
  HudPanelInstance() = default;
  static void ForgetInstance(const T* panel) {
    if (Singleton<T>::Peek() == panel) Singleton<T>::Exchange(nullptr);
  }
};

// A panel of a game's HUD: made on first use only in a game (running or a saved one loading);
// one made stays until the HUD lets it go.
template <class T>
class GamePanelInstance : public HudPanelInstance<T> {
public:
  static T* GetInstance() { return Singleton<T>::Has() || cGameMode::Get().IsGame() ? Singleton<T>::Get() : nullptr; }
};

// A panel that answers only in a game: outside one there is none to post to, even while the
// HUD's teardown has yet to take the one made.
template <class T>
class GameOnlyPanelInstance : public HudPanelInstance<T> {
public:
  static T* GetInstance() { return cGameMode::Get().IsGame() ? Singleton<T>::Get() : nullptr; }
};
