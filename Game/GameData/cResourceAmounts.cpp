/*
 * Does the arithmetic on the six resource amounts, reports changes to the owner's book and decides
 * whether a cost can be paid. The += and -= operators and Add store the new amount and pass the
 * old one to Book, while *=, Clamp, CapAt and SetPreset change amounts without booking. Results of
 * +, - and * start without an owner, so they book nothing until one is set. CanAfford and
 * GetShortfall derive the kind of payer from m_owner and test just the resources on that kind's
 * list.
 */
#include "Game/GameData/cResourceAmounts.h"
#include "Game/GameData/cLiveObjects.h"

#include <cmath>

#include "Game/GameData/cResourceBook.h"
#include "Game/Scenario/cGameScenarioData.h"

namespace {

// A float cost taken as a whole number, without the undefined conversion of values that an
// int cannot hold.
int32_t TruncateToInt(float value) {
  // NaN is the one value that differs from itself; it counts as 0.
  if (!(value == value)) return 0;
  // This is the largest float below 2 to the power 31; the next one up no longer fits an int32_t.
  if (value >= 2147483520.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(value);
}

struct PresetRow {
  float mortal[cResourceAmounts::COUNT];
  float demon[cResourceAmounts::COUNT];
  float unowned;
};
// The columns are food, gold, reputation, blood, souls and stone. Row 0 thus gives a mortal side
// 200 food, 300 gold and 50 reputation.
const PresetRow kPresets[4] = {
    {{200, 300, 50, 0, 0, 0}, {0, 0, 50, 300, 0, 200}, 20},
    {{400, 600, 100, 0, 0, 0}, {0, 0, 100, 600, 0, 400}, 80},
    {{600, 900, 150, 0, 0, 0}, {0, 0, 150, 900, 0, 600}, 20},
    {{400, 600, 100, 0, 0, 0}, {0, 0, 100, 600, 0, 400}, 80},
};

}  // namespace

cResourceAmounts::cResourceAmounts() : m_amount{}, m_owner(NO_OWNER) {}

cResourceAmounts::cResourceAmounts(float food, float gold, float reputation, float blood, float souls, float stone)
    : m_amount{food, gold, reputation, blood, souls, stone}, m_owner(NO_OWNER) {}

cResourceAmounts::cResourceAmounts(const float* amounts) : m_amount{}, m_owner(NO_OWNER) {
  for (int i = 0; i < COUNT; ++i) m_amount[i] = amounts[i];
}

// Fills three neighbouring amounts: food, gold and reputation for kind 0, blood, souls and stone
// for kind 1. This relies on the order of the resource indexes. Another kind leaves the record at
// 0.
cResourceAmounts::cResourceAmounts(int raceKind, float a, float b, float c) : m_amount{}, m_owner(NO_OWNER) {
  if (raceKind != 0 && raceKind != 1) return;
  const int first = raceKind == 0 ? FOOD : BLOOD;
  m_amount[first] = a;
  m_amount[first + 1] = b;
  m_amount[first + 2] = c;
}

// The owner must be set first, as its race picks the columns. When no side is found, each resource
// gets the row's single value, so preset 1 gives 80 of each.
void cResourceAmounts::SetPreset(int preset) {
  if (preset < 0 || preset > 3) return;
  const PresetRow& row = kPresets[preset];
  const cGameSide* side = cGameScenarioData::SideInGame(m_owner);
  const int32_t race = side ? side->m_race : -1;
  for (int i = 0; i < COUNT; ++i) {
    if (race < 0)
      m_amount[i] = row.unowned;
    else
      m_amount[i] = race == 1 ? row.demon[i] : row.mortal[i];
  }
}

// Splits a change into a direction, whole units and a fraction in steps of 1/8192. Going from 10
// to 7.5 is a change of -2.5, booked as a loss with w 2 and f 4096.
void cResourceAmounts::Book(int resource, float before) const {
  if (m_owner == NO_OWNER) return;
  // Measured after the store, so the rounding of the float is what is booked.
  const float change = m_amount[resource] - before;
  // An infinite or NaN change would make the fraction NaN, and converting that to an integer is
  // undefined.
  if (!std::isfinite(change) || change == 0.0f) return;
  const float whole = std::trunc(change);
  const float fraction = change - whole;
  // The statistics take 16-bit amounts: a change beyond that books the most they hold rather
  // than a wrapped value.
  const float magnitude = std::fabs(whole);
  const int32_t w = magnitude > 32767.0f ? 32767 : static_cast<int32_t>(magnitude);
  const int32_t f = static_cast<int32_t>(std::fabs(fraction) * 8192.0f);
  // A change smaller than 1/8192 is cut to nothing and not booked.
  if (w == 0 && f == 0) return;
  if (cResourceBook* book = cResourceBook::Get()) book->BookResource(m_owner, resource, change > 0, w, f);
}

cResourceAmounts& cResourceAmounts::operator+=(const cResourceAmounts& other) {
  for (int i = 0; i < COUNT; ++i) {
    const float before = m_amount[i];
    m_amount[i] += other.m_amount[i];
    Book(i, before);
  }
  return *this;
}

cResourceAmounts& cResourceAmounts::operator-=(const cResourceAmounts& other) {
  for (int i = 0; i < COUNT; ++i) {
    const float before = m_amount[i];
    m_amount[i] -= other.m_amount[i];
    Book(i, before);
  }
  return *this;
}

void cResourceAmounts::Add(int resource, float amount) {
  // Another index would reach outside m_amount.
  if (resource < 0 || resource >= COUNT) return;
  const float before = m_amount[resource];
  m_amount[resource] += amount;
  Book(resource, before);
}

cResourceAmounts cResourceAmounts::operator+(const cResourceAmounts& other) const {
  cResourceAmounts sum;
  for (int i = 0; i < COUNT; ++i) sum.m_amount[i] = m_amount[i] + other.m_amount[i];
  return sum;
}

cResourceAmounts cResourceAmounts::operator-(const cResourceAmounts& other) const {
  cResourceAmounts difference;
  for (int i = 0; i < COUNT; ++i) difference.m_amount[i] = m_amount[i] - other.m_amount[i];
  return difference;
}

cResourceAmounts cResourceAmounts::operator*(float factor) const {
  cResourceAmounts product;
  for (int i = 0; i < COUNT; ++i) product.m_amount[i] = m_amount[i] * factor;
  return product;
}

cResourceAmounts& cResourceAmounts::operator*=(float factor) {
  for (float& amount : m_amount) amount *= factor;
  return *this;
}

bool cResourceAmounts::operator==(const cResourceAmounts& other) const {
  for (int i = 0; i < COUNT; ++i)
    if (!(m_amount[i] == other.m_amount[i])) return false;
  return true;
}

// Holds only if each amount is lower, so two records may have no order: with 1 and 5 against 2 and
// 3, both < and >= are false. Do not replace one by the negation of the other.
bool cResourceAmounts::operator<(const cResourceAmounts& other) const {
  for (int i = 0; i < COUNT; ++i)
    if (!(m_amount[i] < other.m_amount[i])) return false;
  return true;
}

bool cResourceAmounts::operator>=(const cResourceAmounts& other) const {
  for (int i = 0; i < COUNT; ++i)
    if (m_amount[i] < other.m_amount[i]) return false;
  return true;
}

bool cResourceAmounts::operator<=(const cResourceAmounts& other) const { return *this < other || *this == other; }

bool cResourceAmounts::operator>(const cResourceAmounts& other) const { return !(*this <= other); }

// The maximum is applied last, so it wins if min is the larger of the two.
void cResourceAmounts::Clamp(float min, float max) {
  for (float& amount : m_amount) {
    if (amount < min) amount = min;
    if (amount > max) amount = max;
  }
}

void cResourceAmounts::CapAt(const cResourceAmounts& other) {
  for (int i = 0; i < COUNT; ++i)
    if (m_amount[i] > other.m_amount[i]) m_amount[i] = other.m_amount[i];
}

// Owners 0 to 7 are sides and other values count as unowned. Without a book a side pays as a
// mortal one.
cResourceAmounts::Payer cResourceAmounts::GetPayer() const {
  if (m_owner < 0 || m_owner > 7) return UNOWNED;
  const cResourceBook* book = cResourceBook::Get();
  return book && book->PaysAsDemon(m_owner) ? DEMON : MORTAL;
}

// The cost is cut to whole souls: 48 armies and a cost of 2.9 need room for 50. The sum has 64
// bits, so a huge cost cannot overflow it. Without live objects both counts are 0 and just a cost
// below 1 fits.
bool cResourceAmounts::HasSoulRoom(float soulsCost) const {
  cLiveObjects* objects = cLiveObjects::Get();
  const int64_t armies = objects ? objects->GetArmyCount(m_owner) : 0;
  const int64_t room = objects ? objects->GetMaxSouls(m_owner) : 0;
  return armies + TruncateToInt(soulsCost) <= room;
}

namespace {

// The resources each kind of payer pays with, in the order they are tested.
const int kUnownedOrder[] = {cResourceAmounts::FOOD,  cResourceAmounts::GOLD,  cResourceAmounts::REPUTATION,
                             cResourceAmounts::BLOOD, cResourceAmounts::STONE, -1};
// The -1 ends the list for the loops below. The order matters to GetShortfall, which names the
// first resource that is lacking.
const int kDemonOrder[] = {cResourceAmounts::BLOOD, cResourceAmounts::SOULS, cResourceAmounts::STONE,
                           cResourceAmounts::REPUTATION, -1};
const int kMortalOrder[] = {cResourceAmounts::FOOD, cResourceAmounts::GOLD, cResourceAmounts::REPUTATION, -1};

}  // namespace

// A cost in a resource missing from the payer's list is not looked at, so a mortal payer passes a
// cost in blood.
bool cResourceAmounts::CanAfford(const cResourceAmounts& cost) const {
  const Payer payer = GetPayer();
  const int* order = payer == DEMON ? kDemonOrder : payer == MORTAL ? kMortalOrder : kUnownedOrder;
  for (; *order >= 0; ++order) {
    const int r = *order;
    if (r == SOULS) {
      // Souls are population room: what the record holds of them does not matter.
      if (TruncateToInt(cost.m_amount[SOULS]) > 0 && !HasSoulRoom(cost.m_amount[SOULS])) return false;
    } else if (cost.m_amount[r] > 0 && m_amount[r] < cost.m_amount[r]) {
      return false;
    }
  }
  return true;
}

// Gives the index of the first resource that falls short, or -1 if none does. A cost of 0 is
// compared too, unlike in CanAfford, so a stock of -5 falls short of it.
int cResourceAmounts::GetShortfall(const cResourceAmounts& cost) const {
  const Payer payer = GetPayer();
  const int* order = payer == DEMON ? kDemonOrder : payer == MORTAL ? kMortalOrder : kUnownedOrder;
  for (; *order >= 0; ++order) {
    const int r = *order;
    if (r == SOULS ? !HasSoulRoom(cost.m_amount[SOULS]) : m_amount[r] < cost.m_amount[r]) return r;
  }
  return -1;
}
