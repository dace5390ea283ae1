#include "Platform/win32/Win32Signals.h"

#include <signal.h>

namespace {

// 0 none, 1 received and not taken yet, 2 taken (a further signal is not waited for).
volatile sig_atomic_t g_QuitSignal = 0;

void OnQuitSignal(int number) {
  if (g_QuitSignal != 0) {
    // Asked twice: the program may be stuck, so the default action ends it.
    signal(number, SIG_DFL);
    raise(number);
    return;
  }
  g_QuitSignal = 1;
}

}  // namespace

namespace win32 {

void InstallQuitSignals() {
  struct sigaction action {};
  action.sa_handler = &OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

bool TakeQuitSignal() {
  if (g_QuitSignal != 1) return false;
  g_QuitSignal = 2;
  return true;
}

}  // namespace win32
