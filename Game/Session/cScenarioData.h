// The header of a scenario: how many sides it has, the map size and the rules a player may
// choose, with the table of its eight sides. The editor's record and the running game's record
// derive from it.
#pragma once

#include <cstdint>

#include "Game/Session/StoredFields.h"

class cFile;
class cSide;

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
  };

  // Defaults in the fields, every slot empty.
  cScenarioData();
  virtual ~cScenarioData();
  cScenarioData(const cScenarioData&) = delete;
  cScenarioData& operator=(const cScenarioData&) = delete;

  // The header, then the sides. A damaged stream is refused (kStoredTruncated, kStoredBadValue)
  // and the record, its sides included, stays as it was.
  virtual int16_t Load(cFile* stream, int32_t version);
  virtual int16_t Save(cFile* stream, int32_t version);
  // A new side of the record's own kind in an empty slot, initialised; false when the index is
  // outside 0..7 or the slot is taken.
  bool CreateSide(int16_t index);
  virtual void DeleteSide(int16_t index);
  virtual void SetDefaults();
  virtual int16_t LoadSides(cFile& stream, int32_t version);
  virtual int16_t SaveSides(cFile& stream, int32_t version);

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

protected:
  // A whole load not yet taken over: its header and its sides, freed unless committed.
  struct PendingLoad {
    Header header;
    cSide* sides[kSideSlots] = {};
    ~PendingLoad();
  };

  // A side of the record's own class, not yet initialised.
  virtual cSide* NewSide(int16_t index) = 0;
  // Fields older versions lack keep the values pending.header starts with.
  static void ReadHeader(FieldReader& in, int32_t version, Header* header);
  void WriteHeader(FieldWriter& out);
  // The list of (int32 index, side) pairs ended by -1: the shared form of the two kinds.
  void ReadSideList(FieldReader& in, int32_t version, cSide* sides[kSideSlots]);
  void WriteSideList(FieldWriter& out, int32_t version) const;
  // The side list as a section of its own: read whole before the sides are replaced.
  int16_t LoadSideSection(cFile& stream, int32_t version);
  int16_t SaveSideSection(cFile& stream, int32_t version) const;
  // The header and sides of a whole load; tells the victory conditions the victory type.
  void Commit(PendingLoad& pending);
  void ReplaceSides(cSide* sides[kSideSlots]);
  void DestroySides();
};
