// A manager whose instance belongs to the level being played: the level object makes it, owns
// it and lets it go when the level closes. `GetInstance()` only finds the instance the level
// attached and never makes one: a call with no level is a fault in the set-up, which the
// assertion shows in the tests' debug builds. Code below the level object (the model's managers
// among them) finds its manager through this; code that holds the level asks the level.
#pragma once

#include <cassert>
#include <memory>
#include <utility>

template <class T>
class LevelManager {
public:
  static T* GetInstance() {
    assert(s_instance != nullptr);
    return s_instance;
  }
  static bool HasInstance() { return s_instance != nullptr; }
  // The instance or null, for a caller that may run with no level.
  static T* PeekInstance() { return s_instance; }

protected:
  LevelManager() = default;

private:
  template <class U>
  friend class LevelSlot;
  static inline T* s_instance = nullptr;
};

// One manager of a level, made and attached as the slot is made, and deleted while still
// attached (its teardown may ask for itself, as the code it calls does) and then detached.
template <class T>
class LevelSlot {
public:
  template <class... Args>
  explicit LevelSlot(Args&&... args) : m_owned(new T(std::forward<Args>(args)...)) {
    assert(LevelManager<T>::s_instance == nullptr);  // two levels at once
    LevelManager<T>::s_instance = m_owned.get();
  }
  ~LevelSlot() {
    m_owned.reset();
    LevelManager<T>::s_instance = nullptr;
  }
  LevelSlot(const LevelSlot&) = delete;
  LevelSlot& operator=(const LevelSlot&) = delete;

  T& operator*() const { return *m_owned; }
  T* operator->() const { return m_owned.get(); }
  T* get() const { return m_owned.get(); }

private:
  std::unique_ptr<T> m_owned;
};
