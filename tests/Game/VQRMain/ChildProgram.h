// The game's program as a child process, for the tests that start its executable.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

// The child's exit status once it has ended (its id then set to -1), or -1 when it still runs at
// the deadline or was ended by a signal.
inline int WaitForChildExit(pid_t* pid, std::chrono::steady_clock::time_point deadline) {
  int status = 0;
  pid_t done = 0;
  while (std::chrono::steady_clock::now() < deadline && done == 0) {
    done = waitpid(*pid, &status, WNOHANG);
    if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (done != *pid) return -1;
  *pid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A child still running is killed and waited for, so that no test leaves one behind.
inline void KillChild(pid_t* pid) {
  if (*pid <= 0) return;
  kill(*pid, SIGKILL);
  waitpid(*pid, nullptr, 0);
  *pid = -1;
}
