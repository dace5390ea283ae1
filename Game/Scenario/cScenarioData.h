// The header of a scenario: how many sides it has, the map size and the rules a player may
// choose, with the table of its eight sides. The editor's record and the running game's record
// derive from it.
#pragma once

#include <cstdint>

#include "Game/Scenario/StoredFields.h"
#include "Game/Scenario/cSide.h"

class cFile;

class cScenarioData {
public:
  enum { kSideSlots = 8, kNeutralSide = 8 };
  enum { kWriteVersion = 91 };
  enum { kDefaultMapSize = 500 };
  enum VictoryType {
    kAnnihilation = 0,
    kKingOfTheHill = 1,
    kKillTheBoss = 2,
    kDomination = 3,
    kCustomVictory = 4,
  };

  // The stored header fields, in the order of the record.
  struct Header {
    uint8_t sideCount = 2;
    int16_t mapWidth = kDefaultMapSize;
    int16_t mapHeight = kDefaultMapSize;
    uint8_t reserved1 = 5;
    int16_t age = 0;  // the number of ages means a random age
    uint8_t hiddenMap = 0;
    uint8_t fogOfWar = 1;
    uint8_t victoryType = kAnnihilation;
    uint8_t alliedVisionShared = 1;
    uint32_t kingOfTheHillTime = 600000;  // milliseconds
    uint32_t kingOfTheHillTimeLeft = 600000;
    uint32_t dominationPoints = 10000;
    uint8_t neutralStrength = 2;  // 0 weak, 1 average, 2 strong
    uint8_t aiResigns = 1;
    uint8_t reserved2 = 1;
    uint8_t reserved3 = 1;
    uint8_t resourceSetup = 1;  // 0 low, 1 medium, 2 high

    // Older files keep the limits the record has; the resource setup and the shared vision
    // take their defaults.
    template <class F>
    void Fields(F& f, const StoredContext& at) {
      f("sideCount", sideCount);
      f("mapWidth", mapWidth);
      f("mapHeight", mapHeight);
      f("reserved1", reserved1);
      f("age", age);
      f("hiddenMap", hiddenMap);
      f("fogOfWar", fogOfWar);
      f("victoryType", victoryType);
      f("neutralStrength", neutralStrength);
      f("aiResigns", aiResigns);
      f("reserved2", reserved2);
      f("reserved3", reserved3);
      if (at.version >= 34)
        f("resourceSetup", resourceSetup);
      else if (F::kReading)
        resourceSetup = 1;
      if (at.version >= 46) {
        f("kingOfTheHillTime", kingOfTheHillTime);
        f("kingOfTheHillTimeLeft", kingOfTheHillTimeLeft);
        f("dominationPoints", dominationPoints);
      }
      if (at.version >= 78)
        f("alliedVisionShared", alliedVisionShared);
      else if (F::kReading)
        alliedVisionShared = 1;
    }
  };

  // Defaults in the fields, every slot empty.
  cScenarioData();
  virtual ~cScenarioData();
  cScenarioData(const cScenarioData&) = delete;
  cScenarioData& operator=(const cScenarioData&) = delete;

  // The header, then the sides. A damaged stream is refused (kStoredTruncated, kStoredBadValue)
  // and the record, its sides included, stays as it was.
  virtual int16_t Load(cFile* stream, const StoredContext& at);
  virtual int16_t Save(cFile* stream, const StoredContext& at);
  // A new side of the record's own kind in an empty slot, initialised; false when the index is
  // outside 0..7 or the slot is taken.
  bool CreateSide(int16_t index);
  virtual void DeleteSide(int16_t index);
  virtual void SetDefaults();
  virtual int16_t LoadSides(cFile& stream, const StoredContext& at);
  virtual int16_t SaveSides(cFile& stream, const StoredContext& at);

  // Null for an index outside 0..7 and for an empty slot.
  cSide* GetSide(int16_t index) const;
  int16_t CountSides() const;

  Header GetHeader() const;
  void SetHeader(const Header& header);

  // The stored fields; defaults as Header gives them.
  uint8_t m_sideCount;
  int16_t m_mapWidth;
  int16_t m_mapHeight;
  uint8_t m_reserved1;  // carried, never read
  int16_t m_age;
  uint8_t m_hiddenMap;
  uint8_t m_fogOfWar;
  uint8_t m_victoryType;
  uint8_t m_alliedVisionShared;
  uint32_t m_kingOfTheHillTime;
  uint32_t m_kingOfTheHillTimeLeft;
  uint32_t m_dominationPoints;
  uint8_t m_neutralStrength;
  uint8_t m_aiResigns;
  uint8_t m_reserved2;  // carried, never read
  uint8_t m_reserved3;  // carried, never read
  uint8_t m_resourceSetup;
  cSide* m_sides[kSideSlots] = {};

  // The header and the sides as a stream holds them. A load fills a fresh form (its sides are
  // freed unless the record takes them over); a save fills one from the record, lending it
  // the record's sides. Fields older versions lack keep the values the form starts with.
  struct StoredForm {
    StoredForm(cScenarioData& owner, bool lendSides);
    ~StoredForm();
    StoredForm(const StoredForm&) = delete;
    StoredForm& operator=(const StoredForm&) = delete;

    template <class F>
    void Fields(F& f, const StoredContext& at) {
      f.Record("header", header, at);
      owner.SideList(f, at, sides);
    }

    cScenarioData& owner;
    Header header;
    cSide* sides[kSideSlots] = {};
    bool lent;
  };

protected:
  // A side of the record's own class, not yet initialised.
  virtual cSide* NewSide(int16_t index) = 0;
  // Brings the side count and, with a map, the map size up to date before a save.
  void PrepareSave();
  // The list of (int32 index, side) pairs ended by -1: the shared form of the two kinds. The
  // writer never stores an index outside the slots, nor one slot twice.
  template <class F>
  void SideList(F& f, const StoredContext& at, cSide* (&sides)[kSideSlots]) {
    if constexpr (F::kReading) {
      for (;;) {
        int32_t index = -1;
        f("index", index);
        if (!f.Ok() || index == -1) return;
        if (index < 0 || index >= kSideSlots || sides[index]) return f.Refuse();
        sides[index] = NewSide(static_cast<int16_t>(index));
        if (!sides[index]) return f.Refuse();
        sides[index]->VisitFields(f, at);
        if (!f.Ok()) return;
      }
    } else {
      for (int32_t i = 0; i < kSideSlots; ++i) {
        if (!sides[i]) continue;
        f("index", i);
        sides[i]->VisitFields(f, at);
      }
      int32_t end = -1;
      f("index", end);
    }
  }
  // The side list as a section of its own: read whole before the sides are replaced.
  int16_t LoadSideSection(cFile& stream, const StoredContext& at);
  int16_t SaveSideSection(cFile& stream, const StoredContext& at);
  // The header and sides of a whole load; tells the victory conditions the victory type.
  void Commit(StoredForm& form);
  void ReplaceSides(cSide* sides[kSideSlots]);
  void DestroySides();
};
