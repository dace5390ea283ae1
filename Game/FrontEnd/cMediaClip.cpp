/*
 * Keeps the linked list of registered media clips and one current clip, updates the clips each
 * frame and filters window messages while the game renders. Frame updates wait for the startup
 * hook, and shutdown empties the list through the same removal path as a single clip. Skipping by
 * key or click acts on the current clip alone, so SetCurrent decides what the input filter can
 * stop.
 */
#include "Game/FrontEnd/cMediaClip.h"

#include "Framework/Core/cVorl.h"
#include "Game/FrontEnd/CinematicInput.h"
#include "Platform/win32/Win32Window.h"

namespace {

struct ClipList {
  bool enabled = false;
  cMediaClip* first = nullptr;
  cMediaClip* current = nullptr;
  bool skipByKey = false;
  bool skipByClick = false;
  cSkipKey skipKey;
};
ClipList s_Clips;

void StopCurrent() {
  if (s_Clips.current) s_Clips.current->Stop();
}

}  // namespace

// Links the clip in at the head, so the newest is updated first. A clip already in the list must
// not be registered again: as head it would become its own successor and the frame loop would
// never end.
void cMediaClip::Register(cMediaClip* clip) {
  if (!clip) return;
  clip->m_next = s_Clips.first;
  s_Clips.first = clip;
}

void cMediaClip::Remove(cMediaClip* clip) {
  for (cMediaClip** at = &s_Clips.first; *at; at = &(*at)->m_next) {
    if (*at != clip) continue;
    *at = clip->m_next;
    clip->m_next = nullptr;
    // Unlinked and no longer current before Stop or delete runs, so a nested Remove finds nothing
    // and StopCurrent cannot reach a deleted clip.
    if (s_Clips.current == clip) s_Clips.current = nullptr;
    if (clip->m_flags & kDeleteOnRemove) {
      if (clip->m_playing)
        clip->Stop();
      else
        delete clip;
    }
    return;
  }
}

cMediaClip* cMediaClip::First() { return s_Clips.first; }
void cMediaClip::SetCurrent(cMediaClip* clip) { s_Clips.current = clip; }
void cMediaClip::SetSkipping(bool byKey, bool byClick) {
  s_Clips.skipByKey = byKey;
  s_Clips.skipByClick = byClick;
  s_Clips.skipKey.Reset();
}

void cMediaClip::MediaClipStartupHook() { s_Clips.enabled = true; }

void cMediaClip::MediaClipShutdownHook() {
  while (s_Clips.first) Remove(s_Clips.first);
  s_Clips.enabled = false;
}

bool cMediaClip::MediaClipShown() { return s_Clips.enabled && s_Clips.first != nullptr; }

void cMediaClip::MediaClipFrameHook() {
  if (!s_Clips.enabled) return;
  for (cMediaClip* clip = s_Clips.first; clip; clip = clip->m_next)
    if (!(clip->m_flags & kNoFrameUpdate)) clip->Update();
}

// True keeps the message from the screen beneath, false lets it through.
bool cMediaClip::MediaClipInputFilter(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (!g_Vorl || !g_Vorl->m_Rendering) return false;
  switch (message) {
    case WM_ACTIVATE:
      g_Vorl->m_Rendering = LOWORD(wParam) != 0;
      StopCurrent();
      return false;
    case WM_KEYDOWN:
      if (s_Clips.skipByKey) s_Clips.skipKey.Press(wParam);
      return true;
    // The key that skips a clip ends it at its release, so its character and release never
    // reach the screen beneath; every other key's release goes on to it.
    case WM_KEYUP:
      if (!s_Clips.skipKey.Released(wParam)) return false;
      StopCurrent();
      return true;
    case WM_CHAR: return s_Clips.skipByKey && IsCinematicSkipKey(wParam);
    case WM_LBUTTONUP:
      if (s_Clips.skipByClick) StopCurrent();
      return true;
    case WM_TIMER: return true;
    default: return IsSwallowedPointerMessage(message);
  }
}
