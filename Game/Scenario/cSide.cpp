/*
 * Derives a new side's team and colour from its slot and resets its choices, leaving name and
 * network player alone.
 */
#include "Game/Scenario/cSide.h"

#include <cstring>

cSide::cSide(int16_t index)
    : m_index(static_cast<uint8_t>(index)), m_team(static_cast<uint8_t>(index)), m_colour(DefaultColour(index)) {}

void cSide::Init() {
  m_controller = kComputer;
  m_civilisation = 0;
  m_aiLevel = 1;
  m_team = m_index;
  m_race = kMortal;
  m_startingUnits = 2;
  m_resourceLevel = 1;
  m_colour = DefaultColour(m_index);
}
