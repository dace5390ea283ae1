// The owners of a level (its map, object tables and lists, clock, path finder ...) are made in
// one place for the whole level, by the level loader, before any game logic runs. Game logic
// reaches them through this, never by asking whether they exist: a call made when the owner was
// never made is a fault in the set-up, which the assertion shows in the tests' debug builds.
#pragma once

#include <cassert>

template <class T>
T* LevelOwner() {
  assert(T::HasInstance());
  return T::GetInstance();
}
