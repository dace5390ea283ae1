// One party of a scenario: a mortal civilisation or a demon realm, played by a person or the
// computer, on a team, in a colour. The scenario records own their sides in eight slots; the
// slot is the side's index.
#pragma once

#include <cstdint>

#include "Framework/Base/cString.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/StoredFields.h"

class cFile;

class cSide {
public:
  enum { kNameField = 32 };
  enum { kHuman = 0, kComputer = 1 };
  enum { kMortal = 0, kDemon = 1 };

  explicit cSide(int16_t index);
  virtual ~cSide() = default;
  cSide(const cSide&) = default;
  cSide& operator=(const cSide&) = default;

  // A damaged stream is refused (kStoredTruncated, kStoredBadValue) and the side stays as it was.
  virtual int16_t Load(cFile& stream, const StoredContext& at) { return ReadRecord(stream, *this, at); }
  virtual int16_t Save(cFile& stream, const StoredContext& at) const { return WriteRecord(stream, *this, at); }
  virtual void Init();

  // The side lists keep sides of either kind: each reaches its class's field list through these.
  virtual void VisitFields(FieldReader& f, const StoredContext& at) { Fields(f, at); }
  virtual void VisitFields(FieldWriter& f, const StoredContext& at) { Fields(f, at); }
  virtual void VisitFields(FieldDumper& f, const StoredContext& at) { Fields(f, at); }

  template <class F>
  void Fields(F& f, const StoredContext& at) {
    f("controller", m_controller);
    f("civilisation", m_civilisation);
    f("aiLevel", m_aiLevel);
    f("team", m_team);
    f("race", m_race);
    f("startingUnits", m_startingUnits);
    f("resourceLevel", m_resourceLevel);
    if (at.version >= 20) f("colour", m_colour);
    // An editor loading a file from before sides had chosen colours gives each its slot's colour.
    // An editor loading a file from before sides had chosen colours gives each its slot's colour.
    if (F::kReading && at.version < 25 && cGameMode::Get().IsLoadingEditor()) m_colour = DefaultColour(m_index);
    if (at.version >= 47) f.template FixedText<kNameField>("name", m_name);
  }

  // The text tag naming a computer player of this level, as the side selection offers it; a level
  // out of range names the easiest.
  static const char* ComputerLevelTag(int32_t level) {
    static const char* const kTags[5] = {"[AIEASY]", "[AINORMAL]", "[AIHARD]", "[AIVERYHARD]", "[AIIMPOSSIBLE]"};
    return kTags[level >= 0 && level < 5 ? level : 0];
  }

  // (index + 1) mod 8, keeping the sign of a negative index as C's remainder does.
  static int16_t DefaultColour(int16_t index) { return static_cast<int16_t>((index + 1) % 8); }

  uint8_t m_index;
  int32_t m_race = kMortal;
  int16_t m_civilisation = 0;
  uint8_t m_team;
  int16_t m_colour;
  int32_t m_controller = kComputer;
  int32_t m_aiLevel = 1;        // 0 easy .. 4 impossible
  int32_t m_resourceLevel = 1;  // 0 few, 1 normal, 2 many, 3 the scenario's resource setup
  int32_t m_startingUnits = 2;
  int32_t m_playerId = -1;  // the network player; -1 for a computer side
  int16_t m_playerSlot = -1;
  cString m_name;

private:
};
