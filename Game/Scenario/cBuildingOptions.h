// How a scenario keeps a building placed in the editor: one option record per building, with
// its kind, cell, owner and heading, the kind's choices of how its type is picked when a game
// starts, and the script functions of its events. A game makes its live buildings from them.
#pragma once

#include <cstdint>

#include "Framework/Base/cString.h"
#include "Game/GameData/cBuildingEventScripts.h"
#include "Game/Map/GridPos.h"
#include "Game/Scenario/StoredFields.h"
#include "Game/Scenario/cScenarioData.h"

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
  enum { kMaxInstanceId = 99999, kNoSide = 255 };

  explicit cBuildingOptions(int32_t kind) : m_kind(kind) {}
  virtual ~cBuildingOptions() = default;
  cBuildingOptions(const cBuildingOptions&) = default;
  cBuildingOptions& operator=(const cBuildingOptions&) = default;

  // Makes the record and its live building neutral and forgets how it was tied to a side.
  virtual void ResetOwner();
  // Load refuses a damaged stream and the record stays as it was.
  QM_STORED_BASE()
  // Every kind stores its type, each at its own place in the record.
  int16_t GetTypeId() const { return m_typeId; }
  // A copy of the event functions, for the live building made from the record.
  void CopyEventScripts(cBuildingEventScripts* out) const { *out = m_eventScripts; }

  // The fields every kind starts with. The stored kind overwrites the constructor's: the list
  // a record is in decides its class.
  template <class F>
  void Fields(F& f, const StoredContext&) {
    f("kind", m_kind);
    f("instanceId", m_instanceId);
    f("positionX", m_position.x);
    f("positionY", m_position.y);
    f("owner", m_owner);
    f("heading", m_heading);
  }

  int32_t m_kind;
  int16_t m_instanceId = kNoBuilding;  // the live building made from the record
  GridPos m_position;
  int16_t m_owner = cScenarioData::kNeutralSide;
  float m_heading = 0.0f;  // radians about the vertical axis
  int16_t m_typeId = -1;
  cBuildingEventScripts m_eventScripts;

protected:
  template <class F>
  void EventScripts(F& f, const StoredContext& at) {
    f.Record("eventScripts", m_eventScripts, at);
  }
};

// A city or lair may be tied to a side slot and become that side's at the start; its type is
// fixed or drawn (each kind names its own ways, 0 being the fixed type).
class cStartOptions : public cBuildingOptions {
public:
  using cBuildingOptions::cBuildingOptions;
  void ResetOwner() override;

  uint8_t m_aligned = 0;
  uint8_t m_alignedSide = kNoSide;
  uint8_t m_startCandidate = 0;
  int32_t m_typeMode = 0;

protected:
  // The common record and the alignment and type, in the stream's order.
  template <class F>
  void StartFields(F& f, const StoredContext& at) {
    cBuildingOptions::Fields(f, at);
    f("aligned", m_aligned);
    f("alignedSide", m_alignedSide);
    f("startCandidate", m_startCandidate);
    f("typeMode", m_typeMode);
    f("typeId", m_typeId);
  }
};

class cCityOptions : public cStartOptions {
public:
  enum { kReservedFlags = 5 };
  enum TypeMode { kFixedType = 0, kRandomOfAge = 1, kRandomOfAll = 2 };

  cCityOptions() : cStartOptions(kCity) {}
  // The reserved flags stand before the site count in the stream.
  template <class F>
  void Fields(F& f, const StoredContext& at) {
    StartFields(f, at);
    f("reservedFlags", m_reservedFlags);
    f("siteCount", m_siteCount);
    EventScripts(f, at);
  }
  QM_STORED_RECORD()
  int16_t m_siteCount = 6;
  uint8_t m_reservedFlags[kReservedFlags] = {1, 1, 1, 1, 1};  // carried, never consulted
};

class cLairOptions : public cStartOptions {
public:
  enum TypeMode { kFixedType = 0, kRandomType = 1 };

  cLairOptions() : cStartOptions(kLair) {}
  template <class F>
  void Fields(F& f, const StoredContext& at) {
    StartFields(f, at);
    f("portalCount", m_portalCount);
    EventScripts(f, at);
  }
  QM_STORED_RECORD()
  int16_t m_portalCount = 6;
};

class cVillageOptions : public cBuildingOptions {
public:
  cVillageOptions() : cBuildingOptions(kVillage) {}
  void ResetOwner() override;
  template <class F>
  void Fields(F& f, const StoredContext& at) {
    cBuildingOptions::Fields(f, at);
    f("typeMode", m_typeMode);
    f("typeId", m_typeId);
    EventScripts(f, at);
  }
  QM_STORED_RECORD()
  int32_t m_typeMode = 0;  // the editor's choice; the game set-up does not consult it
};

// A site or a portal: attached to a parent building (a city or village, a lair), with its type
// fixed or drawn at the start. The two store the same fields, the portal its parent first and in
// 16 bits.
class cAttachedOptions : public cBuildingOptions {
public:
  using cBuildingOptions::cBuildingOptions;
  void ResetOwner() override;

  uint8_t m_randomType = 0;

protected:
  enum Order { kTypeFirst, kParentFirst };
  // The order is the class's: the stored kind is read with the fields. Event functions came
  // with version 5.
  template <class F, class ParentId>
  void AttachedFields(F& f, const StoredContext& at, Order order, ParentId& parentId) {
    cBuildingOptions::Fields(f, at);
    if (order == kParentFirst) f("parentId", parentId);
    f("typeId", m_typeId);
    if (order == kTypeFirst) f("parentId", parentId);
    f("randomType", m_randomType);
    if (at.version >= 5) EventScripts(f, at);
  }
};

class cSiteOptions : public cAttachedOptions {
public:
  cSiteOptions() : cAttachedOptions(kSite) { m_typeId = 0; }
  template <class F>
  void Fields(F& f, const StoredContext& at) {
    AttachedFields(f, at, kTypeFirst, m_parentId);
  }
  QM_STORED_RECORD()
  int32_t m_parentId = -1;  // the city or village the site belongs to
};

class cPortalOptions : public cAttachedOptions {
public:
  cPortalOptions() : cAttachedOptions(kPortal) {}
  template <class F>
  void Fields(F& f, const StoredContext& at) {
    AttachedFields(f, at, kParentFirst, m_parentId);
  }
  QM_STORED_RECORD()
  int16_t m_parentId = -1;  // the lair the portal belongs to
};

// A kind that stores only its type after the common fields.
class cTypeOptions : public cBuildingOptions {
public:
  using cBuildingOptions::cBuildingOptions;
  template <class F>
  void Fields(F& f, const StoredContext& at) {
    cBuildingOptions::Fields(f, at);
    f("typeId", m_typeId);
    EventScripts(f, at);
  }
  QM_STORED_RECORD()
};

class cDemonStoneOptions : public cTypeOptions {
public:
  cDemonStoneOptions() : cTypeOptions(kDemonStone) {}
};

class cStrategicPointOptions : public cTypeOptions {
public:
  cStrategicPointOptions() : cTypeOptions(kStrategicPoint) {}
};
