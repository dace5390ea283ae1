// A zone flag: a named point with a radius, an owning side, the armies it concerns and the
// script function its zone calls. In the game it only carries this zone data; the editor shows
// it as the zone-flag model.
#pragma once

#include <cstdint>

#include "Framework/Base/cString.h"
#include "Game/Objects/cMapObjectInstance.h"

class cFlagInstance : public cMapObjectInstance {
public:
  enum Scope { SCOPE_ALL = 0, SCOPE_TEAM = 1, SCOPE_SIDE = 2 };
  // Longest name or script function a stored record may carry.
  enum { kMaxStoredText = 1024 };

  // Before Load: the zone defaults.
  cFlagInstance() : cMapObjectInstance() {}
  explicit cFlagInstance(InstanceId id);

  void Save(cFile& stream, int32_t version) override;
  // False, with nothing changed, for a short record or a text length out of bounds; false
  // with the warning lines when there is no zone-flag display.
  bool Load(cFile& stream, int32_t version) override;

  float m_radius = 5.0f;
  int16_t m_owner = 0;
  int32_t m_scope = SCOPE_SIDE;
  cString m_flagName;
  cString m_script;
  cFlagInstance* m_next = nullptr;
  cFlagInstance* m_prev = nullptr;
};
