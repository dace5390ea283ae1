// Media clips: files played into a texture beside the screens, kept by the framework's frame in
// a list. Playback itself is empty: no part of the game makes a clip, so the hooks find an empty
// list, but the list, the skipping and the activation rules are kept for one that does.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/win32/Win32Types.h"

class cMediaClip {
public:
  enum : uint32_t {
    kInMemory = 1u << 0,
    kDeleteOnRemove = 1u << 1,
    kResumeMusic = 1u << 7,
    kNoFrameUpdate = 1u << 14,
  };
  cMediaClip(const char* file, uint32_t flags) : m_file(file ? file : ""), m_flags(flags) {}

  // The playback operations do nothing and report success.
  bool Open() { return true; }
  bool Play() {
    m_playing = true;
    return true;
  }
  bool Update() { return true; }
  bool Draw() { return true; }
  bool Stop() {
    m_playing = false;
    return true;
  }

  std::string m_file;
  uint32_t m_flags;
  bool m_playing = false;
  cMediaClip* m_next = nullptr;

  // The list the framework's frame walks.
  static void Register(cMediaClip* clip);
  // Unlinks the clip; with kDeleteOnRemove a playing clip is stopped, an idle one deleted.
  static void Remove(cMediaClip* clip);
  static cMediaClip* First();
  static void SetCurrent(cMediaClip* clip);
  static void SetSkipping(bool byKey, bool byClick);

  // The framework's hooks.
  static void MediaClipStartupHook();
  static void MediaClipShutdownHook();
  static bool MediaClipShown();
  static void MediaClipFrameHook();
  static bool MediaClipInputFilter(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};
