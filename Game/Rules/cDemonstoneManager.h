// The demonstones: each side's taken stones (of kinds 0..7, the registry's demonstone types in
// table order), its activated stones whose powers its casters use, and its essence. Every change
// all machines must share goes through a game message that the sender handles too, so one-player
// and network games run the same code.
#pragma once

#include <cstdint>
#include <vector>

#include "Framework/Base/LevelManager.h"
#include "Game/Scenario/StoredFields.h"

class cArmyInstance;
class cDemonStone;
class cFile;
class cObjectTypeStats;

// A stone of a side: taken (activated 0) or activated (1), its cooldown in ms (0 = ready).
struct cActivatedStone {
  int16_t side = 0;
  int16_t kind = 0;
  uint8_t activated = 0;
  int32_t cooldown = 0;
  template <class F>
  void Fields(F& f, const StoredContext&) {
    f("side", side);
    f("kind", kind);
    f("activated", activated);
    f("cooldown", cooldown);
  }
};

// A group of unit types a side may call onto the map for essence: its heading tag, a value kept
// with it, and the object type ids in display order.
struct cDemonstoneUnitGroup {
  char heading[48] = {};
  int16_t value = 0;
  std::vector<int32_t> types;
};

class cDemonstoneManager : public LevelManager<cDemonstoneManager> {
public:
  enum { kSides = 8, kKinds = 8, kMaxActivated = 8, kStoredStoneSize = 9 };
  // How many stones a level scatters when its scenario places none.
  enum { kStartStones = 10 };
  // The groups of unit types the demonstone screen has places for.
  enum { kShownGroups = 4 };
  // Casters of demonstone powers carry this bit in their class word.
  enum { kCasterClassBit = 0x200 };

  // Start of a level: no essence, the power scripts of "Assets/Scripts/Demonstones" run.
  void Initialize();
  // End of a new game's set-up: every side has one ready stone of each kind, each taken from its
  // taken list when there is one. A loaded game keeps the stones it saved.
  void ActivateAllStones();
  // Counts the cooldowns down by the game time gone since the last call; the first call only
  // notes the time.
  void Update(int32_t now);

  // On the host, when a side destroyed a demonstone of that type: message 342.
  void SendTakeDemonStone(int16_t side, int16_t typeId, int16_t essence);
  // Message 342: the side keeps a taken stone of the kind and gains its essence.
  void TakeDemonStone(int16_t side, int16_t kind, int16_t essence);
  // Message 343 while the side has fewer than 8 activated stones; false when refused.
  bool SendActivateDemonStone(int16_t side, int16_t kind);
  // Message 343: a taken stone of the kind (or a new one) joins the activated list, ready.
  // False, changing nothing, for a side or kind out of range or a full list.
  bool ActivateDemonStone(int16_t side, int16_t kind);
  // Every test of a use: a live caster with the caster bit, an activated stone of the kind that
  // is ready, essence for its cost and the power's own script test. Changes nothing.
  bool CanUseDemonStone(int16_t side, int32_t caster, int16_t kind, int32_t target) const;
  // Message 344 for the side's first activated stone of the kind; nothing without one.
  void UseDemonStone(int16_t side, int32_t caster, int16_t kind, int32_t target);
  // Message 344: the power of the side's activated stone at index runs, its cooldown starts,
  // its cost is paid and the side gains reputation. Nothing for a power without a callback, a
  // side or index out of range, or a caster that names no live object.
  void ApplyDemonStone(int16_t side, int32_t caster, int16_t index, int32_t target);
  // A summoned army exists (message 322): the side pays the cost, every player hears of it, the
  // army shows its "LevelUp" effect and walks at three quarters of its speed.
  void OnUnitSummoned(cArmyInstance* army, int16_t side, int16_t cost);
  // The stat bonuses of the side's first count activated stones on a new army; false when the
  // army is null, count is outside 1..8 or the side has fewer activated stones.
  bool ApplyStoneBonuses(cArmyInstance* army, int16_t count);

  // The side's activated stones in list order (empty for a side out of range).
  const std::vector<cActivatedStone>& GetActivatedStones(int16_t side) const;
  int32_t GetActivatedCount(int16_t side) const;
  int32_t GetTakenCount(int16_t side, int16_t kind) const;
  int32_t GetTakenTotal(int16_t side) const;
  int16_t GetEssence(int16_t side) const;
  // Adds to the side's essence, held within 16 bits; nothing for a side out of range.
  void AddEssence(int16_t side, int32_t amount);
  // The side's unit groups for the demonstone screen: those the game data gives its
  // civilisation or realm, then its summonable types; at most kShownGroups, the summonable types
  // always among them.
  std::vector<cDemonstoneUnitGroup> GetUnitGroups(int16_t side) const;
  // One group, headed by the text of the side's age (a mortal side) or realm (a demon side), of
  // the registry's heroes or demons, greater units or generals, and gods or lords of it, in that
  // order; none when the side, its civilisation or realm is missing or the lists are empty.
  std::vector<cDemonstoneUnitGroup> GetSummonableTypes(int16_t side) const;
  bool IsActivated(int16_t side, int16_t kind) const;
  bool CanAfford(int16_t side, int16_t kind) const;
  // Clears out, then appends each kind 0..7 that is not activated and is affordable.
  void GetActivatableKinds(int16_t side, std::vector<int32_t>* out) const;
  static int GetDemonstoneCount() { return kStartStones; }
  // The notice tag a summoned army of these type stats gives; null for none.
  static const char* SummonNotice(const cObjectTypeStats& stats);
  // The demonstone type of a kind; null when the registry has none.
  static const cDemonStone* KindType(int32_t kind);

  // The saved-game block: the stones of every side (taken lists kind by kind, then the activated
  // list), then the essence. A stone of a side or kind outside 0..7, or a count beyond what the
  // stream holds, refuses the block and changes nothing.
  template <class F>
  void Fields(F& f, const StoredContext& at) {
    if (at.version >= 14) {
      std::vector<cActivatedStone> stones;
      int32_t most = 0;
      if constexpr (F::kReading) {
        most = (f.Stream().GetSize() - f.Stream().Seek(0, 1) - 4) / kStoredStoneSize;
      } else {
        stones = AllStones();
        most = static_cast<int32_t>(stones.size());
      }
      f.template List<int32_t>("stones", stones, most, [&](cActivatedStone& stone) {
        stone.Fields(f, at);
        f.Check(stone.side >= 0 && stone.side < kSides && stone.kind >= 0 && stone.kind < kKinds);
      });
      if constexpr (F::kReading)
        if (f.Ok())
          for (const cActivatedStone& stone : stones) Keep(stone);
    }
    if (at.version >= 23) f("essence", m_essence);
  }
  int16_t Save(cFile& stream, const StoredContext& at) const;
  int16_t Load(cFile& stream, const StoredContext& at);

private:
  std::vector<cActivatedStone> AllStones() const;
  // A read stone joins the list it belongs to.
  void Keep(const cActivatedStone& stone);
  // The first activated stone of the kind; -1 when none.
  int32_t FindActivated(int16_t side, int16_t kind) const;

  std::vector<cActivatedStone> m_taken[kSides][kKinds];
  std::vector<cActivatedStone> m_activated[kSides];
  int16_t m_essence[kSides] = {};
  int32_t m_lastUpdate = -1;
};
