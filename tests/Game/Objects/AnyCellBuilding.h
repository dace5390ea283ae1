// A building that stands on any cell, for the tests of a single building on a small map: where it
// stands is the test's choice, not the placement rules'. It leaves the map as it goes and lets go
// of the test's display, type and actor, which do not outlive the test.
#pragma once

#include <cstdint>

template <class Kind>
class AnyCell : public Kind {
public:
  ~AnyCell() override {
    this->RemoveFromMap();
    this->m_display = nullptr;
    this->m_type = nullptr;
    this->m_actor = nullptr;
  }
  bool CanPlaceAt(int16_t, int16_t, uint8_t) override { return true; }
};
