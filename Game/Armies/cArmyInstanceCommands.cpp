// The army's commands: the orders the player, the computer players, the scripts and the unit
// groups queue for it, its dismissal, the start of a garrison, and its spells' cool-downs.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "Game/Multiplayer/cHostOutbox.h"
#include "Game/Armies/cActivateOrder.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cAttackOrder.h"
#include "Game/Armies/cGarrisonOrder.h"
#include "Game/Armies/cGuardAreaOrder.h"
#include "Game/Armies/cGuardOrder.h"
#include "Game/Armies/cMoveOrder.h"
#include "Game/Armies/cSpellCastOrder.h"
#include "Game/Armies/cUngarrisonOrder.h"
#include "Game/Objects/ObjectsMessages.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scripting/ScriptValue.h"
#include "Platform/win32/Win32Time.h"

namespace {

// Every Queue method builds an order object and passes it to HandOver, which starts the order
// lines and moves the order into the queue, m_orders; an order that could not be made leaves the
// queue as it was. Dismissal changes nothing on the army here and goes out through the level's
// host outbox. Entry into a building runs through GoInto, called by StartGarrison for an entry
// begun here and by TakeHostsEntry for one the host reports. Both then read m_garrisonBuildingId
// to learn whether the army really got in.
template <class Order>
std::unique_ptr<cOrder> Made(Order* order, bool oneShot) {
  // A failed nothrow allocation arrives as null, so the flag is set only on a real order and an
  // empty pointer goes on to HandOver.
  if (order) order->m_oneShot = oneShot ? 1 : 0;
  return std::unique_ptr<cOrder>(order);
}

// One command's hand-over: the order lines, and the order when it could be made.
void HandOver(cArmyInstance& army, std::unique_ptr<cOrder> order, int mode, bool showLines, bool restricted) {
  // The end time is counted on the Windows millisecond clock, so whatever compares it must read
  // timeGetTime too. The lines are set even when the order is null.
  if (showLines) army.m_orderLinesUntil = static_cast<int32_t>(timeGetTime() + cArmyInstance::kOrderLinesTime);
  if (order) army.m_orders.AddOrder(std::move(order), mode, restricted);
}

}  // namespace

void cArmyInstance::QueueMoveOrder(int16_t x, int16_t y, int mode, bool showLines, bool oneShot) {
  HandOver(*this, Made(new (std::nothrow) cMoveOrder(GridPos(x, y)), oneShot), mode, showLines, true);
}

// Differs from QueueMoveOrder only in passing false for AddOrder's restricted argument.
void cArmyInstance::QueueMoveOrderNoReplace(int16_t x, int16_t y, int mode, bool showLines, bool oneShot) {
  HandOver(*this, Made(new (std::nothrow) cMoveOrder(GridPos(x, y)), oneShot), mode, showLines, false);
}

void cArmyInstance::QueueGuardAreaOrder(uint32_t packedCell, int mode, bool showLines, bool oneShot) {
  HandOver(*this, Made(new (std::nothrow) cGuardAreaOrder(GridPos::FromPacked(packedCell)), oneShot), mode, showLines,
           true);
}

// Takes no oneShot, so it skips Made and the order keeps the m_oneShot its constructor gave it;
// the ungarrison and garrison orders do the same.
void cArmyInstance::QueueGuardOrder(InstanceId targetId, int mode, bool showLines) {
  HandOver(*this, std::unique_ptr<cOrder>(new (std::nothrow) cGuardOrder(targetId)), mode, showLines, true);
}

void cArmyInstance::QueueUngarrisonOrder(int mode, bool showLines) {
  HandOver(*this, std::unique_ptr<cOrder>(new (std::nothrow) cUngarrisonOrder()), mode, showLines, true);
}

void cArmyInstance::QueueAttackOrder(InstanceId targetId, int mode, bool showLines, bool oneShot) {
  // The released pointer is owned again as soon as Made returns, and a null one is handled there.
  HandOver(*this, Made(cAttackOrder::For(*this, targetId).release(), oneShot), mode, showLines, true);
}

void cArmyInstance::QueueGarrisonOrder(InstanceId buildingId, int mode, bool showLines) {
  HandOver(*this, std::unique_ptr<cOrder>(new (std::nothrow) cGarrisonOrder(buildingId)), mode, showLines, true);
}

void cArmyInstance::QueueActivateOrder(InstanceId chestId, int mode, bool showLines, bool oneShot) {
  HandOver(*this, Made(new (std::nothrow) cActivateOrder(chestId), oneShot), mode, showLines, true);
}

void cArmyInstance::QueueSpellCastOrder(InstanceId targetId, int mode, int16_t spellId, int16_t range, bool showLines,
                                        bool oneShot) {
  // The constructor takes range before spellId, the reverse of this method's parameters. Both are
  // int16_t, so the compiler would not notice a swap.
  HandOver(*this, Made(new (std::nothrow) cSpellCastOrder(targetId, range, spellId), oneShot), mode, showLines, true);
}

int16_t cArmyInstance::RemoveOrdersWithTarget(InstanceId id) { return m_orders.RemoveOrdersWithTarget(id); }

// Returns Attack's own result, which FollowPath reads as "within reach" when above 0. An empty
// queue asks about kNoInstance.
int8_t cArmyInstance::AttackOrderTarget() {
  const cOrder* order = m_orders.Front();
  return Attack(order ? order->GetTargetId() : kNoInstance);
}

void cArmyInstance::RequestRemoval() {
  cDismissUnitMessage message;
  message.unit = m_id;
  message.side = m_side;
  const cHostOutbox& outbox = cHostOutbox::Level();
  // The decision is taken here only when AskHost returns false, so one call never does both.
  if (!outbox.AskHost(325, message)) outbox.Decide(324, message);
}

void cArmyInstance::StartGarrison(cMapObjectActiveInstance* target) {
  // The cast gives null for a null target and for anything that is not a building.
  cBuildingInstance* building = dynamic_cast<cBuildingInstance*>(target);
  // Another player's army goes in here only by the host's word.
  if (!IsLocallyControlled() && !cHostOutbox::Level().Decides()) building = nullptr;
  // Runs even with no building: a refused entry still deselects the army, clears its path and
  // leaves it idle.
  GoInto(building);
  if (!building) return;
  // The player's machine goes in at once and asks the host; the host's word says where the army
  // is: inside, or still outside where the building had no room for it there.
  if (IsLocallyControlled()) ObjectsMessages::AskToEnter(m_id, building->m_id);
  // GoInto reports nothing back, so the army's own building id, read after it, tells whether there
  // was room.
  if (m_garrisonBuildingId == building->m_id)
    ObjectsMessages::TellEntered(m_id, building->m_id, Now());
  else
    ObjectsMessages::TellLeft(m_id, IsOnMap() ? m_gridPos : GridPos(), Now());
  const ScriptValue args[2] = {ScriptValue(m_id), ScriptValue(building->m_id)};
  CallEventScripts(cArmyEventScripts::ON_GARRISON, args, 2);
}

void cArmyInstance::GoInto(cBuildingInstance* building) {
  if (building) building->GarrisonUnit(m_id);
  Deselect();
  m_path.Clear();
  SetAction(ACTION_IDLE, -1, -1, nullptr);
}

void cArmyInstance::TakeHostsEntry(cBuildingInstance& building) {
  // An army that already went in on its own machine stops here, so the host's word does not enter
  // it or fire the script twice.
  if (m_garrisonBuildingId == building.m_id) return;
  // The old building must let go first, or the army could stay listed in two garrisons.
  if (cBuildingInstance* old = GarrisonBuilding()) old->ReleaseFromGarrison(m_id);
  GoInto(&building);
  // The building may have refused the army; the script fires only after a real entry.
  if (m_garrisonBuildingId != building.m_id) return;
  const ScriptValue args[2] = {ScriptValue(m_id), ScriptValue(building.m_id)};
  CallEventScripts(cArmyEventScripts::ON_GARRISON, args, 2);
}

void cArmyInstance::SetSpellCooldown(int16_t spellId, int32_t readyTime) {
  for (SpellCooldown& c : m_spellCooldowns)
    if (c.spellId == spellId) {
      // A cool-down can only grow: with 5000 stored, 3000 leaves 5000 and 8000 replaces it. To
      // shorten one, remove it first.
      c.readyTime = std::max(c.readyTime, readyTime);
      return;
    }
  m_spellCooldowns.push_back({spellId, readyTime});
}

void cArmyInstance::RemoveSpellCooldown(int16_t spellId) {
  const auto at = std::find_if(m_spellCooldowns.begin(), m_spellCooldowns.end(),
                               [spellId](const SpellCooldown& c) { return c.spellId == spellId; });
  // Erasing the first match is enough, as SetSpellCooldown keeps one entry per spell. An unknown
  // spell changes nothing.
  if (at != m_spellCooldowns.end()) m_spellCooldowns.erase(at);
}

// The angle is in radians. Cell (12,10) about (10,10) by a quarter turn has the offset (2,0),
// which turns to (0,2) and gives (10,12).
GridPos cArmyInstance::RotateCellAbout(GridPos cell, float angle, GridPos centre) {
  // In single precision, as the turn is given: a quarter turn's sine is then exactly 1.
  const float dx = static_cast<float>(cell.x - centre.x), dy = static_cast<float>(cell.y - centre.y);
  const float c = std::cos(angle), s = std::sin(angle);
  // Held to the cell range: a far centre or a large cell never wraps round.
  const auto Cell = [](int16_t from, float turned) {
    // The offset is cut towards zero: 1.41 counts as 1 and -1.41 as -1. A non-finite offset counts
    // as 0, leaving the centre's own coordinate.
    const double v = static_cast<double>(from) + (std::isfinite(turned) ? std::trunc(turned) : 0.0);
    // Clamping comes before the cast, since converting an out-of-range double to int16_t is
    // undefined: 32000 + 1000 ends at 32767.
    return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
  };
  return GridPos(Cell(centre.x, c * dx - s * dy), Cell(centre.y, c * dy + s * dx));
}
