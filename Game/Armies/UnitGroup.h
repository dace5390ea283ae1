// A numbered list of up to 128 army ids that act together: a player's group shortcut or the
// armies inside a building. Members are ids, so a dead army stays listed until its users take
// it out; GetUnit then gives null.
#pragma once

#include <cstdint>
#include <vector>

#include "Game/Map/GridPos.h"
#include "Game/Scenario/StoredFields.h"

class cArmyInstance;

class UnitGroup {
public:
  enum { kMaxMembers = 128, kMaxId = 99999 };
  // The member ids are stored from this version on; older records hold the id alone.
  enum { kMembersFrom = 14 };

  explicit UnitGroup(int32_t id = 0) : m_id(id) { m_members.reserve(kMaxMembers); }
  virtual ~UnitGroup() = default;

  bool Contains(int32_t id) const;
  // False, and nothing changes, once the group holds 128 members.
  bool AddUnit(int32_t id);
  // The same, the member placed before the first with a higher id: a group kept this way lists
  // its members alike on every machine of a network game, whatever order they came in.
  bool AddUnitInIdOrder(int32_t id);
  // The first member with that id goes; the ones after it move up.
  void RemoveUnit(int32_t id);
  void RemoveAt(int16_t index);
  void Clear() { m_members.clear(); }
  int16_t GetCount() const { return static_cast<int16_t>(m_members.size()); }
  int32_t GetId() const { return m_id; }
  int32_t GetMemberId(int16_t index) const;
  // Null for an index outside the group or a member that no longer exists.
  cArmyInstance* GetUnit(int16_t index) const;
  // The cursor cycles through the members; a group without members keeps it.
  void NextIndex();
  void SetCursor(int16_t index) { m_cursor = index; }
  int16_t GetCursor() const { return m_cursor; }
  // The mean cell of the members on the map, each coordinate truncated; (0, 0) when none is.
  GridPos GetCentreCell() const;
  // The mean world position of the living members on the map; else the building of the first
  // living garrisoned member; else the origin.
  void GetCentrePosition(float out[3]) const;

  // The group record: the id, then the member count and ids. A record whose id lies outside
  // 0..99,999 or that lists more than 128 members is refused.
  template <class F>
  void Fields(F& f, const StoredContext& at) {
    // The number is the machine's own (see the building's garrisonGroup); the members are shared.
    at.Machine([&] { f("id", m_id); });
    f.Check(m_id >= 0 && m_id <= kMaxId);
    if (at.version >= kMembersFrom)
      f.template List<int32_t>("members", m_members, kMaxMembers, [&](int32_t& member) { f("member", member); });
  }

private:
  int32_t m_id;
  int16_t m_cursor = -1;
  std::vector<int32_t> m_members;
};
