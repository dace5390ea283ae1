// The one instance of a screen or service, made on first use and deleted and forgotten on
// destroy. Each class keeps its own GetInstance / DestroyInstance (its callers' names) and
// hands the pointer to this; a class with a private constructor names Singleton<T> a friend.
#pragma once

#include <new>

template <class T>
class Singleton {
public:
  // Null only when memory ran out.
  static T* Get() {
    if (!s_instance) s_instance = new (std::nothrow) T();
    return s_instance;
  }
  static bool Has() { return s_instance != nullptr; }
  // The instance or null; makes none.
  static T* Peek() { return s_instance; }
  // Puts another object in the instance's place without deleting the one there, which the
  // caller takes back; a screen that reads into a fresh object sets the kept one aside so.
  static T* Exchange(T* other) {
    T* previous = s_instance;
    s_instance = other;
    return previous;
  }
  static void Destroy() {
    delete s_instance;
    s_instance = nullptr;
  }

private:
  static inline T* s_instance = nullptr;
};
