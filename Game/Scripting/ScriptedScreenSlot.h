// The one live screen of a kind that scripts replace at will (their own screens, conversations).
// A screen replaced while its own script call runs cannot be deleted under that call: it is
// closed and set aside, and deleted at the next use of the slot once the call has returned.
// Scripts hold a screen by a handle made from its serial number, which designates only the live
// screen it was handed out for. T counts its running calls in m_running and gives its handle
// through Handle(); it names ScriptedScreenSlot<T> a friend.
#pragma once

#include <cstdint>
#include <vector>

template <class T>
class ScriptedScreenSlot {
public:
  static T* Current() { return s_live; }
  static T* Get() {
    DeleteRetired();
    if (!s_live) s_live = new T;
    return s_live;
  }
  // Closes and forgets the live screen.
  static void Destroy() {
    T* screen = s_live;
    s_live = nullptr;
    if (screen) {
      screen->Close();
      // The framework may still be dispatching this screen's event: it goes later.
      s_retired.push_back(screen);
    }
    DeleteRetired();
  }
  static T* FromHandle(const void* handle) { return s_live && handle && handle == s_live->Handle() ? s_live : nullptr; }
  // A handle of the serial number ending in the kind's tag, so that the kinds never match.
  static void* MakeHandle(uint32_t serial, uintptr_t tag) {
    return reinterpret_cast<void*>((static_cast<uintptr_t>(serial) << 4) | (tag & 0xF));
  }
  static uint32_t NextSerial() { return s_nextSerial++; }

private:
  static void DeleteRetired() {
    for (size_t i = 0; i < s_retired.size();) {
      if (s_retired[i]->m_running > 0) {
        ++i;
        continue;
      }
      delete s_retired[i];
      s_retired.erase(s_retired.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }

  static inline T* s_live = nullptr;
  static inline std::vector<T*> s_retired;
  static inline uint32_t s_nextSerial = 1;
};
