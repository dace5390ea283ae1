// A zone flag: a named point with a radius, an owning side, the armies it concerns and the
// script function its zone calls. In the game it only carries this zone data; the editor shows
// it as the zone-flag model.
#pragma once

#include <cstdint>
#include <memory>

#include "Framework/Base/cString.h"
#include "Game/Objects/cMapObjectInstance.h"

class cFlagInstance : public cMapObjectInstance {
public:
  enum Scope { SCOPE_ALL = 0, SCOPE_TEAM = 1, SCOPE_SIDE = 2 };
  // Longest name or script function a stored record may carry.
  enum { kMaxStoredText = 1024 };

  // Before Load: the zone defaults.
  cFlagInstance();
  // In the editor the flag shows the zone-flag model.
  explicit cFlagInstance(InstanceId id);
  // Takes the flag off its cell first.
  ~cFlagInstance() override;

  // The editor's model only; in a game a flag has no actor and stays off the sectors.
  void RemoveFromMap() override;
  void AttachActors() override;
  void Save(cFile& stream, int32_t version) override;
  // False, with nothing changed, for a short record or a text length out of bounds; false
  // with the warning lines when there is no zone-flag display. In the editor the loaded flag
  // gets its model and stands on its cell again.
  bool Load(cFile& stream, int32_t version) override;
  // Outside the editor true at once, the cell and position as they are. In the editor false
  // when the cell is missing or holds an army; else the flag stands there with its model and
  // the display's particle effects.
  virtual bool PlaceAtPosition(int16_t x, int16_t y, const float position[3]);

  // Set by the last Load that met a record cut short or a text length out of bounds, as
  // against a whole record of a flag that cannot be shown.
  uint8_t m_recordDamaged = 0;

  float m_radius = 5.0f;
  int16_t m_owner = 0;
  int32_t m_scope = SCOPE_SIDE;
  cString m_flagName;
  cString m_script;
  cFlagInstance* m_next = nullptr;
  cFlagInstance* m_prev = nullptr;

private:
  void MakeEditorActor();

  std::unique_ptr<Actor> m_ownedActor;
};
