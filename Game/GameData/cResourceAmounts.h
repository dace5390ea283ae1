// The value type of the economy: one amount per resource and the side that owns them. Costs,
// prices, incomes, stocks and rewards all use it. Changes made through +=, -= and Add on an
// owned record are booked to the owner's statistics, so the statistics screens can show what
// each side gained and spent.
#pragma once

#include <cstdint>

class cResourceAmounts {
public:
  enum { FOOD = 0, GOLD = 1, REPUTATION = 2, BLOOD = 3, SOULS = 4, STONE = 5, COUNT = 6 };
  enum { NO_OWNER = -1, NEUTRAL = 8 };

  cResourceAmounts();
  cResourceAmounts(float food, float gold, float reputation, float blood, float souls, float stone);
  explicit cResourceAmounts(const float* amounts);
  // Race kind 0: food, gold, reputation; kind 1: blood, souls, stone; the other three 0. Any
  // other kind leaves all six 0.
  cResourceAmounts(int raceKind, float a, float b, float c);

  // Starting amounts of preset 0 to 3 by the owner's race; not booked. Another preset leaves
  // the amounts as they are.
  void SetPreset(int preset);

  cResourceAmounts& operator+=(const cResourceAmounts& other);
  cResourceAmounts& operator-=(const cResourceAmounts& other);
  // An index outside 0..5 changes nothing.
  void Add(int resource, float amount);

  // New records without an owner; nothing booked.
  cResourceAmounts operator+(const cResourceAmounts& other) const;
  cResourceAmounts operator-(const cResourceAmounts& other) const;
  cResourceAmounts operator*(float factor) const;
  cResourceAmounts& operator*=(float factor);

  // The six amounts only, never the owner.
  bool operator==(const cResourceAmounts& other) const;
  bool operator<(const cResourceAmounts& other) const;   // all six strictly less
  bool operator>=(const cResourceAmounts& other) const;  // none less
  bool operator<=(const cResourceAmounts& other) const;  // all strictly less, or all equal
  bool operator>(const cResourceAmounts& other) const;   // not <=

  // Not booked.
  void Clamp(float min, float max);
  void CapAt(const cResourceAmounts& other);

  // Whether this record, as the payer, covers the cost: mortal and demon sides pay with
  // different resources, and a demon's souls are population places.
  bool CanAfford(const cResourceAmounts& cost) const;
  // The index of the first resource that falls short, -1 when none.
  int GetShortfall(const cResourceAmounts& cost) const;

  float m_amount[COUNT];
  int16_t m_owner;

private:
  enum Payer { UNOWNED, DEMON, MORTAL };
  Payer GetPayer() const;
  bool HasSoulRoom(float soulsCost) const;
  // Books the change of one resource from before to its present amount.
  void Book(int resource, float before) const;
};
