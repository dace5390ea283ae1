// The message queue: posted messages, the quit request, input, paint and timers, taken in
// the system's order of priority.
#include "Platform/win32/Win32Input.h"
#include "Platform/win32/Win32Registry.h"
#include "Platform/win32/Win32Signals.h"
#include "Platform/win32/Win32Window.h"
#include "Platform/win32/Win32WindowState.h"

#include <algorithm>
#include <chrono>

using namespace win32::detail;

namespace {

const HWND kThreadOnly = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));
const HWND kBroadcast = reinterpret_cast<HWND>(static_cast<uintptr_t>(0xFFFF));
// The system's per-queue limit of posted messages; beyond it posting fails instead of growing
// without bound.
constexpr size_t kPostedLimit = 10000;

bool Due(DWORD due, DWORD now) { return static_cast<int32_t>(now - due) >= 0; }

// Caller holds the lock.
bool WindowMatches(HWND hwnd, HWND filter) {
  if (filter == nullptr) return true;
  if (filter == kThreadOnly) return hwnd == nullptr;
  for (HWND h = hwnd; h;) {
    if (h == filter) return true;
    Window* w = Find(h);
    if (w == nullptr || !(w->style & WS_CHILD)) break;
    h = w->parent;
  }
  return false;
}

bool RangeMatches(UINT message, UINT lo, UINT hi) {
  if (lo == 0 && hi == 0) return true;
  return message >= lo && message <= hi;
}

bool Matches(const MSG& m, HWND filter, UINT lo, UINT hi) {
  return WindowMatches(m.hwnd, filter) && RangeMatches(m.message, lo, hi);
}

bool IsMouseMessage(UINT m) { return m >= WM_MOUSEFIRST && m <= WM_MOUSELAST; }

// Acts on the sent entries waiting at the head of the input queue.
void DeliverSent() {
  for (;;) {
    QueuedInput q;
    {
      Lock lock = Locked();
      State& s = S();
      if (s.input.empty() || s.input.front().kind == InputKind::Post) return;
      q = s.input.front();
      s.input.pop_front();
    }
    switch (q.kind) {
      case InputKind::Send: Call(q.msg.hwnd, q.msg.message, q.msg.wParam, q.msg.lParam); break;
      case InputKind::Activate: Activate(q.msg.hwnd, q.msg.wParam != 0); break;
      case InputKind::Deactivate: {
        bool active = false;
        {
          Lock lock = Locked();
          active = S().appActive && S().active == q.msg.hwnd;
        }
        if (active) DeactivateApp();
        break;
      }
      case InputKind::Post: break;
    }
  }
}

// A quit signal asks the program's first top-level window to close, as its close box does;
// without a window the queue ends with a quit message.
void AnswerQuitSignal() {
  if (!win32::TakeQuitSignal()) return;
  Lock lock = Locked();
  State& s = S();
  for (HWND hwnd : s.creationOrder) {
    Window* w = Find(hwnd);
    if (w == nullptr || (w->style & WS_CHILD)) continue;
    QueueInput(MSG{hwnd, WM_SYSCOMMAND, SC_CLOSE, 0, Now(), s.cursorPos}, InputKind::Send);
    return;
  }
  s.quitPending = true;
  s.quitCode = 0;
  Wake();
}

bool Retrieve(MSG* out, HWND filter, UINT lo, UINT hi, bool remove) {
  PumpSdl();
  AnswerQuitSignal();
  DeliverSent();

  bool setCursor = false;
  {
    Lock lock = Locked();
    State& s = S();
    for (auto it = s.posted.begin(); it != s.posted.end(); ++it) {
      if (!Matches(*it, filter, lo, hi)) continue;
      *out = *it;
      if (remove) s.posted.erase(it);
      s.lastMessageTime = out->time;
      s.lastMessagePos = out->pt;
      return true;
    }
    if (s.quitPending) {
      *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0, Now(), s.cursorPos};
      if (remove) s.quitPending = false;
      return true;
    }
    bool found = false;
    for (auto it = s.input.begin(); it != s.input.end(); ++it) {
      if (it->kind != InputKind::Post) continue;
      if (!Matches(it->msg, filter, lo, hi)) continue;
      *out = it->msg;
      if (remove) {
        s.input.erase(it);
        NoteRetrieved(*out);
        setCursor = IsMouseMessage(out->message) && out->message != WM_MOUSEWHEEL && s.capture == nullptr;
      }
      s.lastMessageTime = out->time;
      s.lastMessagePos = out->pt;
      found = true;
      break;
    }
    if (!found) {
      for (HWND h : s.creationOrder) {
        Window* w = Find(h);
        if (w == nullptr || w->destroying || !w->needsPaint || !w->visible || w->minimized) {
          continue;
        }
        if (!WindowMatches(h, filter) || !RangeMatches(WM_PAINT, lo, hi)) continue;
        // WM_PAINT stays until the window is validated (BeginPaint or ValidateRect).
        *out = MSG{h, WM_PAINT, 0, 0, Now(), s.cursorPos};
        return true;
      }
      DWORD now = Now();
      Timer* best = nullptr;
      for (Timer& t : s.timers) {
        if (!Due(t.due, now) || !WindowMatches(t.hwnd, filter) || !RangeMatches(WM_TIMER, lo, hi)) {
          continue;
        }
        if (best == nullptr || static_cast<int32_t>(t.due - best->due) < 0 ||
            (t.due == best->due && t.order < best->order)) {
          best = &t;
        }
      }
      if (best == nullptr) return false;
      *out = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), now, s.cursorPos};
      if (remove) {
        // One WM_TIMER per period at most; a late reader does not get a burst of them.
        best->due += best->elapse;
        if (Due(best->due, now)) best->due = now + best->elapse;
      }
      return true;
    }
  }
  if (setCursor) {
    // As the pointer moves over a window, the window chooses the cursor first.
    Call(out->hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(out->hwnd), MAKELPARAM(HTCLIENT, out->message));
  }
  return true;
}

// Waits until something may have arrived: a post, a wake-up, a due timer, or (with a display)
// a short pause after which SDL is read again.
void WaitForWork(uint64_t seenSeq) {
  Lock lock = Locked();
  State& s = S();
  if (s.wakeSeq != seenSeq) return;
  DWORD wait = 100;
  DWORD now = Now();
  for (const Timer& t : s.timers) {
    DWORD left = Due(t.due, now) ? 0 : t.due - now;
    wait = std::min(wait, left);
  }
  if (s.realDisplay) wait = std::min<DWORD>(wait, 5);
  if (s.clock != nullptr) wait = std::min<DWORD>(wait, 1);  // a test clock moves on its own
  if (wait == 0) return;
  s.wake.wait_for(lock, std::chrono::milliseconds(wait), [&] { return s.wakeSeq != seenSeq; });
}

uint64_t CurrentSeq() {
  Lock lock = Locked();
  return S().wakeSeq;
}

}  // namespace

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Lock lock = Locked();
  State& s = S();
  std::vector<HWND> targets;
  if (hwnd == kBroadcast) {
    for (HWND h : s.creationOrder) {
      Window* w = Find(h);
      if (w && !w->destroying && !(w->style & WS_CHILD)) targets.push_back(h);
    }
  } else if (hwnd != nullptr) {
    Window* w = Find(hwnd);
    if (w == nullptr || w->destroying) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    targets.push_back(hwnd);
  } else {
    targets.push_back(nullptr);
  }
  if (s.posted.size() + targets.size() > kPostedLimit) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  for (HWND h : targets) s.posted.push_back(MSG{h, message, wParam, lParam, Now(), s.cursorPos});
  Wake();
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  Lock lock = Locked();
  S().quitPending = true;
  S().quitCode = exitCode;
  Wake();
}

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (msg == nullptr) return FALSE;
  // The pump is where settings changed in a burst are written, once the burst is over.
  win32::FlushRegistryIfDue();
  return Retrieve(msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (msg == nullptr || (hwnd != nullptr && hwnd != kThreadOnly && !IsWindow(hwnd))) {
    SetLastError(msg == nullptr ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  win32::FlushRegistryIfDue();
  for (;;) {
    uint64_t seq = CurrentSeq();
    if (Retrieve(msg, hwnd, filterMin, filterMax, true)) return msg->message == WM_QUIT ? 0 : 1;
    WaitForWork(seq);
  }
}

BOOL WaitMessage() {
  for (;;) {
    uint64_t seq = CurrentSeq();
    MSG msg;
    if (Retrieve(&msg, nullptr, 0, 0, false)) return TRUE;
    WaitForWork(seq);
  }
}

BOOL TranslateMessage(const MSG* msg) {
  if (msg == nullptr) return FALSE;
  if (msg->message < WM_KEYDOWN || msg->message > WM_SYSKEYUP || msg->message == WM_CHAR ||
      msg->message == WM_DEADCHAR) {
    return FALSE;
  }
  if (msg->message != WM_KEYDOWN) return TRUE;
  // Printable characters come from the keyboard layout as text input; the keys that type
  // control characters are turned into WM_CHAR here, as the system's translation does.
  bool ctrl = GetKeyState(VK_CONTROL) < 0;
  bool alt = GetKeyState(VK_MENU) < 0;
  int ch = -1;
  switch (msg->wParam) {
    case VK_BACK: ch = ctrl ? 0x7F : 0x08; break;
    case VK_TAB: ch = ctrl ? -1 : 0x09; break;
    case VK_RETURN: ch = ctrl ? 0x0A : 0x0D; break;
    case VK_ESCAPE: ch = 0x1B; break;
    default:
      if (ctrl && !alt && msg->wParam >= 'A' && msg->wParam <= 'Z') {
        ch = static_cast<int>(msg->wParam - 'A' + 1);
      }
      break;
  }
  if (ch < 0) return TRUE;
  Lock lock = Locked();
  State& s = S();
  if (s.posted.size() < kPostedLimit) {
    s.posted.push_back(MSG{msg->hwnd, WM_CHAR, static_cast<WPARAM>(ch), msg->lParam, msg->time, msg->pt});
    Wake();
  }
  return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (msg == nullptr || msg->hwnd == nullptr) return 0;
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    // Only a timer that exists calls its procedure: a posted WM_TIMER cannot make us call an
    // arbitrary address.
    TIMERPROC proc = nullptr;
    {
      Lock lock = Locked();
      for (const Timer& t : S().timers) {
        if (t.hwnd == msg->hwnd && t.id == msg->wParam && reinterpret_cast<LPARAM>(t.proc) == msg->lParam) {
          proc = t.proc;
        }
      }
    }
    if (proc) proc(msg->hwnd, WM_TIMER, msg->wParam, Now());
    return 0;
  }
  if (!IsWindow(msg->hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return Call(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

DWORD GetMessageTime() {
  Lock lock = Locked();
  return S().lastMessageTime;
}

DWORD GetMessagePos() {
  Lock lock = Locked();
  return static_cast<DWORD>(MAKELONG(S().lastMessagePos.x, S().lastMessagePos.y));
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  Lock lock = Locked();
  State& s = S();
  if (hwnd != nullptr) {
    Window* w = Find(hwnd);
    if (w == nullptr || w->destroying) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
  }
  elapse = std::max<UINT>(elapse, USER_TIMER_MINIMUM);
  elapse = std::min<UINT>(elapse, 0x7FFFFFFF);
  if (hwnd == nullptr) {
    bool exists = id != 0 && std::any_of(s.timers.begin(), s.timers.end(),
                                         [&](const Timer& t) { return t.hwnd == nullptr && t.id == id; });
    if (!exists) id = s.nextThreadTimerId++;
  }
  s.timers.erase(
      std::remove_if(s.timers.begin(), s.timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; }),
      s.timers.end());
  s.timers.push_back(Timer{hwnd, id, elapse, proc, Now() + elapse, s.timerOrder++});
  Wake();
  return id != 0 ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  Lock lock = Locked();
  State& s = S();
  auto end =
      std::remove_if(s.timers.begin(), s.timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (end == s.timers.end()) return FALSE;
  s.timers.erase(end, s.timers.end());
  return TRUE;
}
