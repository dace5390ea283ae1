// A game between two computer sides of the hardest level on Twin Fords, saved once their armies
// attack each other and loaded back, goes on as the same game went on without the load: the clock
// keeps its speed, every army and the dice come back as they were saved, and for a minute of game
// time, frame by frame, every army's cell, health and orders are those of the game that was not
// reloaded, or differ for a cause that frame shows; a difference with none fails. Each seed ends
// with a tally: by cause, the armies whose first difference it was, when and in what; the suite
// ends with a table of the seeds: armies compared, frames alike, first differences by cause.
//
// What a saved game does not keep, by design, and what follows from it:
// - An army's path and its step between two cells: a walker finds its way afresh, as short as the
//   old one but not always the same, and may pass a blocker on another side.
// - The computer players' plans: their taskforces and what they mean to build are made afresh
//   after the load. An army judges its enemies by its taskforce's mission, so it may take another
//   target at once, and the armies each game raises later may differ.
// - When each army's and building's AI thinks next: after the load each thinks as soon as it may,
//   and gives orders that the game that went on gave at another time or not at all; an AI that
//   sees something that differs may decide otherwise in turn.
// The computer players draw from the same dice as the fights, and their first think after the
// load finds their diplomacy, bases and demonstone steps due at once: from that first frame on
// the rolls that time the blows (whether an attack is tried, how long an idle lasts) differ as
// well. No roll sets a blow's amount: a health that parts is put down to an army near it whose
// orders parted, or to blows that fell in one game's frame and not in the other's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Framework/Services/cDice.h"
#include "Game/AI/SideManager.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/AI/cAITaskforce.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cOrder.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/SavedGameFile.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Session/cSaveGameFiles.h"
#include "Game/Settings/cGameSettings.h"
#include "Game/WholeGame/GameDriver.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

// How far, in cells along either axis, an army may stand from its place in the game that went
// on while both games give it the same orders: a chase follows its target's course, a cell or two
// off. A walker found its path afresh on the load, as short as the old one but free to take its
// diagonal steps in another order: after k steps of a way of dx by dy cells (dx >= dy) both
// walkers stand on the same column, their rows apart by at most min(k, dy). So a walker may stand
// that much further off, dy taken from its cell to its front order's goal where both games last
// held it on one cell under the same orders (at the save, or later), and k the most cells it went
// from there in either game: one may stand held by a fight or a blocker while the other walks on.
constexpr int kCellsApart = 2;
constexpr int16_t kNeutralSide = 8;

struct OrderSeen {
  int32_t type = -1;
  int32_t target = -1;
  GridPos cell;  // a cell order's
  bool operator==(const OrderSeen& o) const { return type == o.type && target == o.target && cell == o.cell; }
};

// The computer player's taskforce an army belongs to, as its plan stands.
struct PlanSeen {
  int32_t id = -1;
  int32_t kind = 0;
  InstanceId target = -1;
  uint8_t attacking = 0;
  uint8_t fallingBack = 0;
  bool operator==(const PlanSeen& o) const {
    return id == o.id && kind == o.kind && target == o.target && attacking == o.attacking &&
           fallingBack == o.fallingBack;
  }
};

// One army as a frame leaves it.
struct ArmySeen {
  int16_t typeId = -1;
  int16_t side = -1;
  GridPos cell;  // none inside a building
  float life = 0;
  uint8_t alive = 1;
  std::vector<OrderSeen> orders;  // front first
  uint32_t nextThink = 0;         // its own AI's
  int32_t vision = 0;
  InstanceId garrison = -1;
  PlanSeen plan;
  int diagonalSteps = 0;  // of the way from the cell to the front order's goal

  const OrderSeen* Front() const { return orders.empty() ? nullptr : &orders.front(); }
};

// A building's AI: when it thinks next, and for which side.
struct BuildingSeen {
  int16_t side = -1;
  uint32_t nextThink = 0;
};

struct Frame {
  std::map<InstanceId, ArmySeen> armies;
  std::map<InstanceId, BuildingSeen> buildings;
  cDice::State dice;
};

bool SameDice(const cDice::State& a, const cDice::State& b) {
  return a.fallbackA == b.fallbackA && a.fallbackB == b.fallbackB && a.left == b.left &&
         std::memcmp(a.words, b.words, sizeof a.words) == 0;
}

Frame SeeFrame() {
  Frame frame;
  frame.dice = cDice::GetInstance()->GetState();
  const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (InstanceId id = 0; id <= table->m_highestId; ++id) {
    if (const cBuildingInstance* building = dynamic_cast<const cBuildingInstance*>(table->GetObject(id)))
      frame.buildings[id] = {building->m_side, building->m_ai.m_nextThink};
    const cArmyInstance* army = dynamic_cast<const cArmyInstance*>(table->GetObject(id));
    if (!army) continue;
    ArmySeen& seen = frame.armies[id];
    seen.typeId = army->m_typeId;
    seen.side = army->m_side;
    if (army->IsOnMap()) seen.cell = army->m_gridPos;
    seen.life = army->m_stats.m_life;
    seen.alive = army->m_alive;
    seen.nextThink = army->m_unitAI.m_nextThink;
    seen.vision = army->m_stats.m_vision[cObjectStats::FINAL];
    seen.garrison = army->m_garrisonBuildingId;
    if (const cAIPlayer* player = SideManager::PeekAIPlayer(army->m_side))
      if (const cAITaskforce* force = player->m_military.GetTaskforce(army->GetTaskforceId()))
        seen.plan = {force->m_id, force->m_kind, force->m_targetId, force->m_attacking, force->m_fallingBack};
    for (int16_t i = 0; i < army->m_orders.GetCount(); ++i) {
      const cOrder* order = army->m_orders.At(i);
      OrderSeen& o = seen.orders.emplace_back();
      o.type = order->m_type;
      o.target = order->GetTargetId();
      if (const cCellOrder* at = dynamic_cast<const cCellOrder*>(order)) o.cell = at->m_cell;
    }
    if (const OrderSeen* front = seen.Front()) {
      GridPos goal = seen.cell;
      if (!front->cell.IsNone())
        goal = front->cell;
      else if (const cMapObjectActiveInstance* aim = table->GetObject(front->target))
        goal = aim->m_gridPos;
      seen.diagonalSteps = std::min(std::abs(goal.x - seen.cell.x), std::abs(goal.y - seen.cell.y));
    }
  }
  return frame;
}

// Cells apart along either axis.
int Apart(GridPos a, GridPos b) { return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)); }

// The armies under orders to attack another player's army or building: neutral lairs and their
// guards fall to single armies from the first minute, the sides' forces meet only later.
int Attacking(const Frame& frame) {
  const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  int attacking = 0;
  for (const auto& [id, army] : frame.armies) {
    const OrderSeen* front = army.Front();
    const cMapObjectActiveInstance* target =
        front && front->type == ORDER_ATTACK && !army.cell.IsNone() ? table->GetObject(front->target) : nullptr;
    attacking += target && target->m_side != kNeutralSide && target->m_side != army.side;
  }
  return attacking;
}

// The game as it stands and its frames from now for a minute of game time, by the game time
// each ended at. A frame that covers no game time (the first after a load) has no counterpart in
// the other game: the next frame's step takes in what it did.
std::map<int32_t, Frame> PlayAMinute(GameDriver& game) {
  std::map<int32_t, Frame> frames;
  const cGameTimer* timer = cGameTimer::GetInstance();
  frames.emplace(timer->m_total, SeeFrame());
  const int32_t end = timer->m_total + 60000;
  while (timer->m_total < end && game.RunFrames(1)) frames.emplace(timer->m_total, SeeFrame());
  return frames;
}

// Why an army differs between the two games, as a frame shows it.
enum Cause {
  kUnchanged,
  kPath,        // its cell, within the bound of a path found afresh
  kDice,        // its health, or whether it lives, once the dice stand otherwise
  kPlan,        // its orders, as it belongs to a taskforce planned after the load
  kThink,       // its orders, from an AI (its own, a friend's, a building's) that thought at another time
  kSight,       // its orders, from its own AI that saw something that differs
  kOrderEnded,  // its orders, the front one ended on a target that differs
  kRaised,      // an id that names armies each game raised apart
  kOrders,      // its cell, health or presence, after its or its foe's orders parted
  kUnexplained,
  kCauseCount
};
const char* const kCauseNames[kCauseCount] = {
    "compared to the end unchanged",
    "cell on a path found afresh",
    "health after the dice parted",
    "orders of a taskforce planned after the load",
    "orders of an AI thinking at another time",
    "orders of its AI seeing what differs",
    "orders whose front ended on a target that differs",
    "raised apart in the two games",
    "course after its or its foe's orders parted",
    "UNEXPLAINED",
};
// The same, for the table of the seeds.
const char* const kCauseKeys[kCauseCount] = {"unchanged", "path",  "dice",   "plan",   "think",
                                             "sight",     "ended", "raised", "course", "UNEXPLAINED"};

std::string Describe(const ArmySeen* army) {
  if (!army) return "absent";
  std::ostringstream out;
  out << "cell " << army->cell.x << "," << army->cell.y << " life " << army->life << (army->alive ? "" : " dead")
      << " think " << army->nextThink << " taskforce " << army->plan.id << " target " << army->plan.target << " orders";
  for (const OrderSeen& o : army->orders) out << " " << o.type << ":" << o.target << "@" << o.cell.x << "," << o.cell.y;
  return out.str();
}

template <class Seen>
const Seen* Find(const std::map<InstanceId, Seen>& objects, InstanceId id) {
  const auto at = objects.find(id);
  return at == objects.end() ? nullptr : &at->second;
}

// Whether the object's AI thought in this frame of one game on a schedule of its own: the other
// game's AI of it was due at another time.
template <class Seen>
bool ThoughtApart(const std::map<InstanceId, Seen>& now, const std::map<InstanceId, Seen>& before,
                  const std::map<InstanceId, Seen>& otherBefore, InstanceId id) {
  const Seen* n = Find(now, id);
  const Seen* b = Find(before, id);
  const Seen* o = Find(otherBefore, id);
  return n && b && n->nextThink != b->nextThink && (!o || o->nextThink != b->nextThink);
}

// What of an army differs between the games, as bits.
enum Field : uint8_t { kCellField = 1, kHealthField = 2, kOrdersField = 4, kPresenceField = 8 };
const char* const kFieldNames[] = {"cell", "health", "orders", "presence"};

uint8_t FieldsApart(const ArmySeen* x, const ArmySeen* y) {
  if (!x || !y) return x != y ? kPresenceField : 0;
  return (x->cell != y->cell ? kCellField : 0) | (x->life != y->life || x->alive != y->alive ? kHealthField : 0) |
         (x->orders == y->orders ? 0 : kOrdersField);
}
bool Differs(const ArmySeen* x, const ArmySeen* y) { return FieldsApart(x, y) != 0; }

std::string FieldText(uint8_t fields) {
  std::string text;
  for (int bit = 0; bit < 4; ++bit)
    if (fields & (1 << bit)) text += (text.empty() ? "" : "+") + std::string(kFieldNames[bit]);
  return text;
}

// One game's frame at a moment, with the frame before it.
struct Step {
  const Frame& now;
  const Frame& before;
};

// The two games at one game time.
struct Moment {
  Step a;  // the game that went on
  Step b;  // the game loaded back
  bool diceParted;
};

// Whether something of the object differs between the games, in this frame or the one before.
bool DiffersAround(const Moment& m, InstanceId id) {
  return Differs(Find(m.a.now.armies, id), Find(m.b.now.armies, id)) ||
         Differs(Find(m.a.before.armies, id), Find(m.b.before.armies, id));
}

// Whether the army's front order ended in the game's frame, its target being one that differs
// between the games.
bool FrontEndedOnTarget(const Moment& m, const ArmySeen& before, const ArmySeen& now) {
  if (before.orders.empty() || now.orders.size() + 1 != before.orders.size() ||
      !std::equal(now.orders.begin(), now.orders.end(), before.orders.begin() + 1))
    return false;
  return DiffersAround(m, before.orders.front().target);
}

// Whether an army within the army's sight, or the army itself, differs between the games.
bool SightDiffers(const Moment& m, const Step& here, InstanceId id, const ArmySeen& army) {
  for (const auto& [other, seen] : here.before.armies)
    if (!seen.cell.IsNone() && Apart(seen.cell, army.cell) <= army.vision && DiffersAround(m, other)) return true;
  return DiffersAround(m, id);
}

// The cause of a fresh difference of the army's orders: whatever gave the order that parted them
// shows in this frame.
Cause OrdersCause(const Moment& m, InstanceId id) {
  const ArmySeen* x = Find(m.a.now.armies, id);
  const ArmySeen* y = Find(m.b.now.armies, id);
  const ArmySeen* beforeY = Find(m.b.before.armies, id);
  // The load makes no taskforce: every one of the game loaded back is planned after it.
  if (y->plan.id != -1 || (beforeY && beforeY->plan.id != -1) || !(x->plan == y->plan)) return kPlan;
  Cause cause = kUnexplained;
  for (const auto& [here, other] : {std::make_pair(&m.a, &m.b), std::make_pair(&m.b, &m.a)}) {
    const ArmySeen& now = *Find(here->now.armies, id);
    const ArmySeen* before = Find(here->before.armies, id);
    if (!before || now.orders == before->orders) continue;
    if (ThoughtApart(here->now.armies, here->before.armies, other->before.armies, id)) return kThink;
    // A friend that thought calls the army to its own attack; a building calls the armies of its
    // side around it, or sends out the armies inside it.
    const OrderSeen* front = now.Front();
    if (front && front->type == ORDER_ATTACK)
      for (const auto& [friendId, f] : here->now.armies)
        if (friendId != id && f.side == now.side && f.Front() && *f.Front() == *front &&
            ThoughtApart(here->now.armies, here->before.armies, other->before.armies, friendId))
          return kThink;
    for (const auto& [buildingId, building] : here->now.buildings)
      if ((building.side == now.side || buildingId == before->garrison) &&
          ThoughtApart(here->now.buildings, here->before.buildings, other->before.buildings, buildingId))
        return kThink;
    if (FrontEndedOnTarget(m, *before, now))
      cause = kOrderEnded;
    else if (now.nextThink != before->nextThink && SightDiffers(m, *here, id, *before))
      cause = kSight;
  }
  return cause;
}

// One army's account over the minute: its first difference and the cause, and whether its
// orders have parted since the two games last held it alike.
struct Account {
  int32_t firstAt = -1;  // ms after the save
  Cause cause = kUnchanged;
  int32_t unexplainedAt = -1;
  bool fromSave = false;
  bool raisedApart = false;
  bool ordersParted = false;
  bool healthParted = false;
  uint8_t firstFields = 0;  // what differed at firstAt
  // Where the two games last held it alike, cell and orders: as saved, or later.
  const ArmySeen* reference = nullptr;
};

// Whether the orders of the army or of a foe it attacks or that attacks it in either game have
// parted.
bool OrdersPartedNear(const Moment& m, const std::map<InstanceId, Account>& accounts, InstanceId id) {
  auto parted = [&](InstanceId other) {
    const auto at = accounts.find(other);
    return at != accounts.end() && at->second.ordersParted;
  };
  if (parted(id)) return true;
  for (const Frame* frame : {&m.a.now, &m.b.now}) {
    if (const ArmySeen* army = Find(frame->armies, id))
      if (const OrderSeen* front = army->Front())
        if (parted(front->target)) return true;
    for (const auto& [other, army] : frame->armies) {
      const OrderSeen* front = army.Front();
      if (front && front->type == ORDER_ATTACK && front->target == id && parted(other)) return true;
    }
  }
  return false;
}

// The cause of a fresh difference of the army's health, or of its presence in one game only:
// blows of an army whose course parted, or blows at other moments once the dice parted.
Cause HealthCause(const Moment& m, const std::map<InstanceId, Account>& accounts, InstanceId id) {
  const ArmySeen* x = Find(m.a.now.armies, id);
  const ArmySeen* y = Find(m.b.now.armies, id);
  const ArmySeen* beforeX = Find(m.a.before.armies, id);
  const ArmySeen* beforeY = Find(m.b.before.armies, id);
  const bool struckX = x && beforeX && x->life < beforeX->life;
  const bool struckY = y && beforeY && y->life < beforeY->life;
  if (OrdersPartedNear(m, accounts, id)) return kOrders;
  // Struck in one game only, or gone from one: the blows fell at other moments.
  if (m.diceParted && (!x || !y || struckX != struckY)) return kDice;
  return kUnexplained;
}

// The army's cause of difference at the moment; kUnchanged where both games hold it alike.
Cause Compare(const Moment& m, std::map<InstanceId, Account>& accounts, InstanceId id) {
  Account& account = accounts[id];
  const ArmySeen* x = Find(m.a.now.armies, id);
  const ArmySeen* y = Find(m.b.now.armies, id);
  const bool both = x && y && x->typeId == y->typeId && x->side == y->side;
  // An army raised after the save is the computer players' new doing: compared only where both
  // games raised it alike.
  if (!account.fromSave && !account.reference && !account.raisedApart) {
    account.raisedApart = !both || x->cell != y->cell || !(x->orders == y->orders);
    if (!account.raisedApart) account.reference = x;
  }
  if (account.raisedApart) return Differs(x, y) ? kRaised : kUnchanged;
  // Gone from one game: dead for other rolls or for another course.
  if (!both) return HealthCause(m, accounts, id);

  Cause cause = kUnchanged;
  auto add = [&cause](Cause why) {
    if (cause == kUnchanged || why == kUnexplained) cause = why;
  };
  if (!(x->orders == y->orders) && !account.ordersParted) {
    const Cause why = OrdersCause(m, id);
    account.ordersParted = why != kUnexplained;
    add(why);
  }
  // Once parted for a cause, health stays apart until both games hold it alike again.
  if (x->life == y->life && x->alive == y->alive) {
    account.healthParted = false;
  } else if (!account.healthParted) {
    const Cause why = HealthCause(m, accounts, id);
    account.healthParted = why != kUnexplained;
    add(why);
  }
  if (x->cell != y->cell) {
    const ArmySeen& ref = *account.reference;
    const bool onMap = !x->cell.IsNone() && !y->cell.IsNone() && !ref.cell.IsNone();
    const int walked = std::max(Apart(x->cell, ref.cell), Apart(y->cell, ref.cell));
    if (onMap && Apart(x->cell, y->cell) <= kCellsApart + std::min(walked, ref.diagonalSteps))
      add(kPath);
    else
      add(OrdersPartedNear(m, accounts, id) ? kOrders : kUnexplained);
  }
  // Both games hold it alike again: its paths from here are found from the same cell.
  if (x->cell == y->cell && !x->cell.IsNone() && x->orders == y->orders) {
    account.reference = x;
    account.ordersParted = false;
  }
  return cause;
}

// The seed of the game's dice: each plays another battle. Each seed leaves its row of the table
// printed at the end.
class SavedBattlePlays : public ::testing::TestWithParam<uint32_t> {
public:
  static void TearDownTestSuite() {
    std::printf("\nseed  saved at  armies  frames  frames alike  army-frames alike  first differences by cause\n");
    for (const std::string& row : s_rows) std::printf("%s\n", row.c_str());
    s_rows.clear();
  }
  static std::vector<std::string> s_rows;
};
std::vector<std::string> SavedBattlePlays::s_rows;

TEST_P(SavedBattlePlays, ABattleSavedMidwayGoesOnAsItWasAfterTheLoad) {
  // Only the computers play, and the test reads the world and its save, never a frame.
  GameDriver game(GameDriver::kNobodyWatches);
  ASSERT_TRUE(game.Start()) << game.Error();
  cDice::GetInstance()->Seed(GetParam());
  GameDriver::Skirmish choices;
  choices.computerLevel = 4;
  ASSERT_TRUE(game.StartSkirmish(choices)) << game.Error();
  cGameSide* local = game.LocalSide();
  ASSERT_NE(local, nullptr);
  ASSERT_TRUE(SideManager::HandToComputer(*local));
  cGameScenarioData* data = cGameScenarioData::GetInstance();
  for (int16_t side = 0; side < data->m_sideCount; ++side) data->GetGameSide(side)->m_aiLevel = 4;
  // The fastest speed, chosen as the options screen chooses it.
  const int32_t fastest = cGameTimer::SPEED_COUNT - 1;
  cGameSettings::GetInstance()->SetGameSpeed(fastest);
  cGameTimer::GetInstance()->SetSpeed(fastest);
  // The save comes once the battle is on, whenever this seed's sides meet.
  const cGameTimer* timer = cGameTimer::GetInstance();
  ASSERT_TRUE(game.RunUntil([&] { return Attacking(SeeFrame()) >= 4; }, 100000)) << "no battle began";
  const std::string path = game.Home() + "/battle.sav";
  ASSERT_EQ(savedgame::Save(path.c_str(), false, nullptr), 0);
  const int32_t savedTime = timer->m_total;
  const std::map<int32_t, Frame> wentOn = PlayAMinute(game);
  const Frame& atSave = wentOn.begin()->second;

  ASSERT_TRUE(cSaveGameFiles::GetInstance()->Load(path.c_str()));
  timer = cGameTimer::GetInstance();
  EXPECT_EQ(timer->m_speed, fastest) << "the game loaded back runs at another speed";
  EXPECT_EQ(timer->m_total, savedTime);
  const std::map<int32_t, Frame> ranOn = PlayAMinute(game);
  const Frame& loaded = ranOn.begin()->second;
  EXPECT_TRUE(SameDice(loaded.dice, atSave.dice)) << "the dice came back otherwise";
  ASSERT_EQ(loaded.armies.size(), atSave.armies.size());
  for (const auto& [id, saved] : atSave.armies) {
    const ArmySeen* back = Find(loaded.armies, id);
    ASSERT_NE(back, nullptr) << "army " << id << " did not come back";
    EXPECT_EQ(back->cell, saved.cell) << "army " << id;
    EXPECT_EQ(back->life, saved.life) << "army " << id;
    EXPECT_EQ(back->alive, saved.alive) << "army " << id;
    EXPECT_TRUE(back->orders == saved.orders) << "army " << id;
  }

  ASSERT_EQ(ranOn.size(), wentOn.size());
  std::map<InstanceId, Account> accounts;
  for (const auto& [id, army] : atSave.armies) {
    accounts[id].fromSave = true;
    accounts[id].reference = &army;
  }
  bool diceParted = false;
  int framesAlike = 0, armyFrames = 0, armyFramesAlike = 0;
  for (auto a = std::next(wentOn.begin()), b = std::next(ranOn.begin()); a != wentOn.end(); ++a, ++b) {
    const int32_t time = a->first;
    ASSERT_EQ(b->first, time) << "the game loaded back keeps another pace";
    const int32_t after = time - savedTime;
    diceParted = diceParted || !SameDice(a->second.dice, b->second.dice);
    const Moment m{{a->second, std::prev(a)->second}, {b->second, std::prev(b)->second}, diceParted};
    std::vector<InstanceId> ids;
    for (const Frame* frame : {&m.a.now, &m.b.now})
      for (const auto& [id, army] : frame->armies) ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    bool frameAlike = true;
    for (const InstanceId id : ids) {
      Cause cause = Compare(m, accounts, id);
      Account& account = accounts[id];
      const uint8_t fields = FieldsApart(Find(m.a.now.armies, id), Find(m.b.now.armies, id));
      frameAlike = frameAlike && !fields;
      ++armyFrames;
      armyFramesAlike += !fields;
      // A first difference the comparison gave no cause at all.
      if (fields && account.firstAt == -1 && cause == kUnchanged) cause = kUnexplained;
      // Once for an army: what follows from an unexplained difference would repeat it.
      if (cause == kUnexplained && account.unexplainedAt == -1) {
        account.unexplainedAt = after;
        ADD_FAILURE() << "army " << id << " at " << after << " ms after the save differs for no cause"
                      << "\n  went on: " << Describe(Find(m.a.now.armies, id))
                      << "\n   before: " << Describe(Find(m.a.before.armies, id))
                      << "\n   loaded: " << Describe(Find(m.b.now.armies, id))
                      << "\n   before: " << Describe(Find(m.b.before.armies, id)) << "\n  dice "
                      << (m.diceParted ? "parted" : "alike");
      }
      if (cause != kUnchanged && account.firstAt == -1) {
        account.firstAt = after;
        account.cause = cause;
        account.firstFields = fields;
      }
    }
    framesAlike += frameAlike;
  }

  // The tally: by cause, the armies whose first difference it was, each with the ms after the save
  // it came at and what differed then; an army with an unexplained difference goes under that.
  std::map<Cause, std::vector<std::pair<InstanceId, const Account*>>> tally;
  for (const auto& [id, account] : accounts)
    tally[account.unexplainedAt != -1 ? kUnexplained : account.cause].emplace_back(id, &account);
  const size_t frames = wentOn.size() - 1;
  std::printf(
      "seed %u, saved at %d ms of game time with %zu armies, %zu more raised after; %d of %zu frames alike; "
      "first differences (army@ms after the save:what differed):\n",
      GetParam(), savedTime, atSave.armies.size(), accounts.size() - atSave.armies.size(), framesAlike, frames);
  std::ostringstream causes;
  for (const auto& [cause, armies] : tally) {
    std::printf("  %-52s %3zu", kCauseNames[cause], armies.size());
    if (cause != kUnchanged)
      for (const auto& [id, account] : armies)
        std::printf(" %d@%d:%s", id, account->firstAt, FieldText(account->firstFields).c_str());
    std::printf("\n");
    causes << (causes.tellp() > 0 ? ", " : "") << kCauseKeys[cause] << " " << armies.size();
  }
  char row[160];
  std::snprintf(row, sizeof row, "%4u  %6.1f s  %6zu  %6zu  %12d  %15.1f %%  ", GetParam(), savedTime / 1000.0,
                accounts.size(), frames, framesAlike, armyFrames ? 100.0 * armyFramesAlike / armyFrames : 100.0);
  s_rows.push_back(row + causes.str());
  game.Stop();
}

INSTANTIATE_TEST_SUITE_P(Seeds, SavedBattlePlays, ::testing::Values(1u, 2u, 3u));

}  // namespace QM_FILE_LOCAL

#endif
