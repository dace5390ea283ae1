// Raised by the 3D start-up and lowered by its teardown.
#pragma once

#include <cstdint>

class EngineReadyFlag {
public:
  int32_t value = 0;

  constexpr EngineReadyFlag() = default;
  ~EngineReadyFlag() { off(); }
  void on() {
    off();
    value = 1;
  }
  void off() { value = 0; }
};

extern EngineReadyFlag engine_ready;
