// How a scenario keeps a building placed in the editor: one option record per building, with
// its kind, cell, owner and heading, the kind's choices of how its type is picked when a game
// starts, and the script functions of its events. A game makes its live buildings from them.
#pragma once

#include <cstdint>

#include "Framework/Base/cString.h"
#include "Game/GameData/cBuildingEventScripts.h"
#include "Game/Map/GridPos.h"
#include "Game/Session/StoredFields.h"

class cFile;

class cBuildingOptions {
public:
  enum Kind {
    kLair = 0,
    kCity = 1,
    kVillage = 2,
    kPortal = 3,
    kSite = 4,
    kDemonStone = 5,
    kStrategicPoint = 7,
  };
  enum { kNoBuilding = -1, kNotPlaced = -2, kParentMissing = -3 };
  enum { kMaxInstanceId = 99999, kNeutralSide = 8, kNoSide = 255 };

  explicit cBuildingOptions(int32_t kind) : m_kind(kind) {}
  virtual ~cBuildingOptions() = default;
  cBuildingOptions(const cBuildingOptions&) = default;
  cBuildingOptions& operator=(const cBuildingOptions&) = default;

  // Makes the record and its live building neutral and forgets how it was tied to a side.
  virtual void ResetOwner();
  virtual int16_t Save(cFile& stream, int32_t version) const = 0;
  // A damaged stream is refused and the record stays as it was.
  virtual int16_t Load(cFile& stream, int32_t version) = 0;
  virtual int16_t GetTypeId() const = 0;
  // A copy of the event functions, for the live building made from the record.
  void CopyEventScripts(cBuildingEventScripts* out) const { *out = m_eventScripts; }

  // The whole stored form of the kind.
  virtual void ReadFields(FieldReader& in, int32_t version);
  virtual void WriteFields(FieldWriter& out, int32_t version) const;

  int32_t m_kind;
  int16_t m_instanceId = kNoBuilding;  // the live building made from the record
  GridPos m_position;
  int16_t m_owner = kNeutralSide;
  float m_heading = 0.0f;  // radians about the vertical axis
  cBuildingEventScripts m_eventScripts;

protected:
  void ReadEventScripts(FieldReader& in, int32_t version);
  void WriteEventScripts(FieldWriter& out, int32_t version) const;
};

// A city or lair may be tied to a side slot and become that side's at the start.
class cCityOptions : public cBuildingOptions {
public:
  enum { kReservedFlags = 5 };
  enum TypeMode { kFixedType = 0, kRandomOfAge = 1, kRandomOfAll = 2 };

  cCityOptions() : cBuildingOptions(kCity) {}
  void ResetOwner() override;
  int16_t Save(cFile& stream, int32_t version) const override { return SaveWhole(*this, stream, version); }
  int16_t Load(cFile& stream, int32_t version) override { return LoadWhole(*this, stream, version); }
  int16_t GetTypeId() const override { return m_typeId; }
  void ReadFields(FieldReader& in, int32_t version) override;
  void WriteFields(FieldWriter& out, int32_t version) const override;

  uint8_t m_aligned = 0;
  uint8_t m_alignedSide = kNoSide;
  uint8_t m_startCandidate = 0;
  int32_t m_typeMode = kFixedType;
  int16_t m_typeId = -1;
  int16_t m_siteCount = 6;
  uint8_t m_reservedFlags[kReservedFlags] = {1, 1, 1, 1, 1};  // carried, never consulted
};

class cLairOptions : public cBuildingOptions {
public:
  enum TypeMode { kFixedType = 0, kRandomType = 1 };

  cLairOptions() : cBuildingOptions(kLair) {}
  void ResetOwner() override;
  int16_t Save(cFile& stream, int32_t version) const override { return SaveWhole(*this, stream, version); }
  int16_t Load(cFile& stream, int32_t version) override { return LoadWhole(*this, stream, version); }
  int16_t GetTypeId() const override { return m_typeId; }
  void ReadFields(FieldReader& in, int32_t version) override;
  void WriteFields(FieldWriter& out, int32_t version) const override;

  uint8_t m_aligned = 0;
  uint8_t m_alignedSide = kNoSide;
  uint8_t m_startCandidate = 0;
  int32_t m_typeMode = kFixedType;
  int16_t m_typeId = -1;
  int16_t m_portalCount = 6;
};

class cVillageOptions : public cBuildingOptions {
public:
  cVillageOptions() : cBuildingOptions(kVillage) {}
  void ResetOwner() override;
  int16_t Save(cFile& stream, int32_t version) const override { return SaveWhole(*this, stream, version); }
  int16_t Load(cFile& stream, int32_t version) override { return LoadWhole(*this, stream, version); }
  int16_t GetTypeId() const override { return m_typeId; }
  void ReadFields(FieldReader& in, int32_t version) override;
  void WriteFields(FieldWriter& out, int32_t version) const override;

  int32_t m_typeMode = 0;  // the editor's choice; the game set-up does not consult it
  int16_t m_typeId = -1;
};

class cSiteOptions : public cBuildingOptions {
public:
  cSiteOptions() : cBuildingOptions(kSite) {}
  void ResetOwner() override;
  int16_t Save(cFile& stream, int32_t version) const override { return SaveWhole(*this, stream, version); }
  int16_t Load(cFile& stream, int32_t version) override { return LoadWhole(*this, stream, version); }
  int16_t GetTypeId() const override { return m_typeId; }
  void ReadFields(FieldReader& in, int32_t version) override;
  void WriteFields(FieldWriter& out, int32_t version) const override;

  int16_t m_typeId = 0;
  int32_t m_parentId = -1;  // the city or village the site belongs to
  uint8_t m_randomType = 0;
};

class cPortalOptions : public cBuildingOptions {
public:
  cPortalOptions() : cBuildingOptions(kPortal) {}
  void ResetOwner() override;
  int16_t Save(cFile& stream, int32_t version) const override { return SaveWhole(*this, stream, version); }
  int16_t Load(cFile& stream, int32_t version) override { return LoadWhole(*this, stream, version); }
  int16_t GetTypeId() const override { return m_typeId; }
  void ReadFields(FieldReader& in, int32_t version) override;
  void WriteFields(FieldWriter& out, int32_t version) const override;

  int16_t m_parentId = -1;  // the lair the portal belongs to
  int16_t m_typeId = -1;
  uint8_t m_randomType = 0;
};

class cDemonStoneOptions : public cBuildingOptions {
public:
  cDemonStoneOptions() : cBuildingOptions(kDemonStone) {}
  int16_t Save(cFile& stream, int32_t version) const override { return SaveWhole(*this, stream, version); }
  int16_t Load(cFile& stream, int32_t version) override { return LoadWhole(*this, stream, version); }
  int16_t GetTypeId() const override { return m_typeId; }
  void ReadFields(FieldReader& in, int32_t version) override;
  void WriteFields(FieldWriter& out, int32_t version) const override;

  int16_t m_typeId = -1;
};

class cStrategicPointOptions : public cBuildingOptions {
public:
  cStrategicPointOptions() : cBuildingOptions(kStrategicPoint) {}
  int16_t Save(cFile& stream, int32_t version) const override { return SaveWhole(*this, stream, version); }
  int16_t Load(cFile& stream, int32_t version) override { return LoadWhole(*this, stream, version); }
  int16_t GetTypeId() const override { return m_typeId; }
  void ReadFields(FieldReader& in, int32_t version) override;
  void WriteFields(FieldWriter& out, int32_t version) const override;

  int16_t m_typeId = -1;
};
