// One side's commanders: heroic armies appointed to lead, whose leadership raises the damage of
// the side's armies near them, and how many the side's strongholds allow it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Game/Map/GridPos.h"
#include "Game/Map/InstanceId.h"
#include "Game/Scenario/StoredFields.h"

class cMapObjectActiveInstance;

class cCommanderList {
public:
  // No saved list holds more; a count beyond this (or beyond its stream) is damage.
  static constexpr int32_t kMaxCommanders = 100000;

  // The side and limit 0; a side of -1 or 8 makes a list that refuses every change and test.
  void Init(int32_t side);
  bool HasSide() const { return m_side >= 0 && m_side < 8; }
  // Listed under this list's side.
  bool Contains(const cMapObjectActiveInstance* object) const;
  bool HasLiveCommander() const;
  bool HasRoom() const;
  // One stronghold (a live, completed lair or city) per commander.
  void RecountLimit();
  bool CanAdd(const cMapObjectActiveInstance* object) const;
  bool Add(cMapObjectActiveInstance* object);
  void Remove(cMapObjectActiveInstance* object);
  void RemoveById(InstanceId id);
  // The live commander of highest leadership above 0, the first on equal; null without one.
  cMapObjectActiveInstance* GetStrongest() const;
  cMapObjectActiveInstance* GetLeaderForCell(GridPos cell) const;
  // What the side's armies receive at the cell.
  int32_t GetLeadershipAt(GridPos cell) const;
  int32_t GetLeaderDistance(GridPos cell) const;
  // The periodic check: stale ids go, and a side short of strongholds loses its weakest
  // commander, one at most per pass.
  void Update();
  // Whether an attack on the commander is news: its first, or the first after kNoticeInterval.
  bool NoteAttack(InstanceId id, uint32_t now);

  // The leadership a commander of leadership L gives at distance d: full up to 14 cells, one
  // less each further 5, none from 10 + 5L on.
  static int32_t LeadershipAtDistance(int32_t leadership, int32_t distance);
  // Whether the object may ever be appointed: heroes, greater units, gods and lords.
  static bool IsEligible(const cMapObjectActiveInstance* object);

  template <class F>
  void Fields(F& f, const StoredContext&) {
    const int32_t side = m_side;
    f("side", m_side);
    f.Check(m_side == side);
    int32_t most = kMaxCommanders;
    if constexpr (F::kReading) {
      // Each id takes 4 bytes: a count the stream cannot hold is refused before anything is made.
      const int64_t left = static_cast<int64_t>(f.Stream().GetSize()) - f.Stream().Seek(0, 1) - 4;
      most = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(most, left / 4)));
    }
    f.template List<int32_t>("commanders", m_commanders, most, [&](InstanceId& id) {
      f("id", id);
      f.Check(IsValidInstanceId(id));
    });
  }

  struct NoticeRecord {
    InstanceId id;
    uint32_t time;  // real ms of the first hit or the last notice
  };
  // An attacked commander is told of again only after this much real time.
  static constexpr uint32_t kNoticeInterval = 50000;

  int32_t m_side = -1;
  std::vector<InstanceId> m_commanders;
  int32_t m_limit = 0;
  std::vector<NoticeRecord> m_notices;

private:
  // A live commander: exists and alive, and of the list's side when `ownSide` asks it.
  cMapObjectActiveInstance* Live(InstanceId id, bool ownSide) const;
  bool HasSideRecord() const;
  int32_t CountLive() const;
  // The unit buttons of the local side's selection show the change.
  void Refreshed(cMapObjectActiveInstance* object) const;
};
