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
  // A text's stored length counts no terminating zero.
  static constexpr StoredText kStoredTextForm = {kMaxStoredText};

  // Before Load: the zone defaults.
  cFlagInstance();
  // In the editor the flag shows the zone-flag model.
  explicit cFlagInstance(InstanceId id);
  // Takes the flag off its cell first.
  ~cFlagInstance() override;

  // The editor's model only; in a game a flag has no actor and stays off the sectors.
  void RemoveFromMap() override;
  void AttachActors() override;
  // The base record (its display id passed over on reading: a flag always shows the zone-flag
  // display), then the zone.
  template <class F>
  void Fields(F& f, const StoredContext& at) {
    const int16_t shown = m_displayId;
    cMapObjectInstance::Fields(f, at);
    if (F::kReading) m_displayId = shown;
    f("position", m_position);
    f("radius", m_radius);
    f("owner", m_owner);
    f("scope", m_scope);
    f.template Text<int16_t>("flagName", m_flagName, kStoredTextForm);
    f.template Text<int16_t>("script", m_script, kStoredTextForm);
  }
  // A flag moved in the editor is saved where its model stands; one without a model (in a
  // game) writes the heading and position it holds. A name or script longer than
  // kMaxStoredText is not written (kStoredBadValue): no reader would take it.
  int16_t Save(cFile& stream, const StoredContext& at) override;
  // kStoredTruncated or kStoredBadValue for a short record or a text length out of bounds.
  // Without the zone-flag display the flag is left without one (HasDisplay), with the warning
  // lines, for the table to drop. In the editor the loaded flag gets its model and stands on
  // its cell again.
  int16_t Load(cFile& stream, const StoredContext& at) override;
  // Before saving: the position and heading of its model, where the editor may have moved it.
  void TakeActorPosition();
  // After its fields were read: the zone-flag display and, in the editor, its model on its cell
  // again. False, with the warning lines, without the zone-flag display: the flag is dropped.
  bool TakeLoadedPlace();
  // Outside the editor true at once, the cell and position as they are. In the editor false
  // when the cell is missing or holds an army; else the flag stands there with its model and
  // the display's particle effects.
  virtual bool PlaceAtPosition(int16_t x, int16_t y, const float position[3]);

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
