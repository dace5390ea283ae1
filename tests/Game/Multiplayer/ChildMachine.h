// A machine of a test session in a process of its own, which the test kills as a program that
// crashed or lost its power: no word goes to the others, its sockets just go. The child runs
// the body given, which reports one number through a pipe (a port, 1 for joined, 0 for a
// failure) and then serves until it is killed; a child whose test has died ends by itself.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "Game/Multiplayer/NetMachines.h"

class ChildMachine {
public:
  // How long a forgotten child lives at most.
  static constexpr int kLifeMs = 120000;

  // body(report) runs in the child; report(n) hands the parent its number.
  bool Start(const std::function<void(const std::function<void(uint32_t)>&)>& body) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    m_pid = fork();
    if (m_pid < 0) return false;
    if (m_pid == 0) {
      close(fds[0]);
      const int out = fds[1];
      body([out](uint32_t n) {
        if (write(out, &n, sizeof(n)) != sizeof(n)) _exit(2);
      });
      // Neither the test's objects nor its exit handlers belong to this copy of the process.
      _exit(0);
    }
    close(fds[1]);
    m_pipe = fds[0];
    return true;
  }
  // The child's number once it came; step runs meanwhile. False on a deadline or a dead child.
  bool Await(uint32_t* number, const std::function<void()>& step) {
    bool got = false;
    PumpUntil(
        [&] {
          pollfd p{m_pipe, POLLIN, 0};
          if (poll(&p, 1, 0) <= 0) return false;
          got = read(m_pipe, number, sizeof(*number)) == sizeof(*number);
          return true;
        },
        step);
    return got;
  }
  void Kill() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }
  ~ChildMachine() {
    Kill();
    if (m_pipe >= 0) close(m_pipe);
  }

  // The child's end: the machine's frames until the deadline.
  static void Serve(NetMachine& m) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLifeMs);
    while (std::chrono::steady_clock::now() < end) {
      m.Update();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

private:
  pid_t m_pid = -1;
  int m_pipe = -1;
};
