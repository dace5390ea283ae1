// The one instance of a screen or service, made on first use and deleted and forgotten on
// destroy. A class that is its own one instance derives from SingletonBase<itself>, which gives
// it its callers' names; a class with a private constructor names Singleton<T> a friend.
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
  // Destroy for an instance whose teardown calls code that asks for it: forgotten first, so that
  // none of that code reaches the object being deleted.
  static void Discard() { delete Exchange(nullptr); }

private:
  static inline T* s_instance = nullptr;
};

// `class cX : public cBase, public SingletonBase<cX>` is all a plain singleton writes. A class
// whose instance is made or let go of in more steps declares its own GetInstance or
// DestroyInstance, which hides this one and does its extra step beside Singleton<T>.
template <class T>
class SingletonBase {
public:
  static T* GetInstance() { return Singleton<T>::Get(); }
  static bool HasInstance() { return Singleton<T>::Has(); }
  static void DestroyInstance() { Singleton<T>::Destroy(); }
  // The instance or null; makes none.
  static T* PeekInstance() { return Singleton<T>::Peek(); }

protected:
  SingletonBase() = default;
};
