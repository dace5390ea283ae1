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

// No test waits a fixed time to show that something does not come: it waits instead for a
// marker sent behind it on the same ordered channel (Nodes.h, NetMachines.h), or for the step
// that decided not to send it.
