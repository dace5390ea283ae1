// Machines of a test network: each with a clock the test moves, a log it can read, and
// sockets on the loopback interface only.
#pragma once

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/dplay8/DPlay8Machine.h"

struct TestMachine {
  DP8Machine machine;
  DWORD now = 100000;
  std::vector<std::string> log;

  TestMachine() {
    machine.clock = [](void* c) { return static_cast<TestMachine*>(c)->now; };
    machine.clockContext = this;
    machine.log = [](void* c, const char* line) { static_cast<TestMachine*>(c)->log.push_back(line); };
    machine.logContext = this;
    machine.loopbackOnly = true;
  }
  bool Logged(const char* needle) const {
    for (const auto& line : log)
      if (line.find(needle) != std::string::npos) return true;
    return false;
  }
};

// Runs step until done holds or a generous deadline passes. Loopback traffic needs only a few
// turns, but a loaded machine may give this process few turns a second: the deadline is for a
// fault, and a passing wait ends as soon as done holds.
inline bool PumpUntil(const std::function<bool()>& done, const std::function<void()>& step, int milliseconds = 30000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    step();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Runs step for a while, for checks that something does not happen: at least `turns` turns as
// well as the time given, so that a loaded machine, which runs fewer turns in that time, still
// lets everything in flight arrive before the check.
inline void PumpFor(const std::function<void()>& step, int milliseconds = 150, int turns = 20) {
  int turn = 0;
  PumpUntil([&] { return false; },
            [&] {
              step();
              ++turn;
            },
            milliseconds);
  while (turn < turns) {
    step();
    ++turn;
  }
}
