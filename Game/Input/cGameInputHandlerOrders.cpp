// The orders of the right button: to a cell (formation moves, waypoints and their loop, a
// producing building's rally point) and to an object (guard, garrison, attack, open a chest).
#include "Framework/Core/RootWindow.h"
#include "Game/Armies/UnitGroup.h"
#include "Game/Armies/UnitGroupManager.h"
#include "Game/Armies/UnitMovementUtils.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/HudCommand/cFunctionPanel.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Input/cSelectionManager.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/BuildingLookup.h"
#include "Game/Objects/ObjectSounds.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scenario/cGameSide.h"

namespace {

// The army's last sound goes in and the one played comes back to be stored, so each army carries
// its own record from order to order. A negative result leaves the stored value alone, and without
// a sound player nothing happens.
void PlayOrderSound(cArmyInstance* army) {
  if (cObjectSoundPlayer* sound = cObjectSoundPlayer::Get()) {
    const int32_t played = sound->PlayOrderSound(army->m_id, army->m_lastSelectSound);
    if (played >= 0) army->m_lastSelectSound = played;
  }
}

// A finished building of the side with an empty garrison that can turn out units: its rally
// point is where a right click sends them.
bool TakesRallyPoint(const cBuildingInstance* building, int16_t side) {
  // The null test comes first because OrderToCell passes on the result of a dynamic_cast, which is
  // null when the selected object is no building.
  if (!building || building->m_side != side || !building->m_complete || building->m_garrisonCount != 0) return false;
  const cGameSide* owner = cGameScenarioData::GetInstance()->GetGameSide(side);
  const int race = owner ? owner->m_race : -1;
  // The race is an index into m_productionOptionCount, so it is checked against 0 and kRaces
  // before the array is read. A side that is not found gives race -1 and is refused here.
  if (race < 0 || race >= cBuildingInstance::kRaces || building->m_productionOptionCount[race][0] <= 0) return false;
  return cActiveObjectManager::GetInstance()->IsProductionKindAvailable(side, 0);
}

// Selects the target alone, with the function panel on its orders.
void SelectTarget(cMapObjectActiveInstance* target) {
  // A chest leaves before ClearSelection, so a click on one keeps the current selection.
  if (target->m_activeKind == KIND_CHEST) return;
  cSelectionManager::ClearSelection();
  target->Select();
  cFunctionPanel::SetCurrentFunction(2, 1);
}

}  // namespace

void cGameInputHandler::OrderToCell(int16_t x, int16_t y) {
  // Below, 1 starts a new route whose first point is this cell and 2 appends to the route. Shift
  // or the army rally mode gives 2.
  const int queue = InputState::IsShiftDown() || m_mode == INPUT_ARMY_RALLY ? 2 : 1;
  const int16_t side = cGameMode::Get().GetLocalSide();
  const GridPos cell(x, y);

  cBuildingInstance* building = dynamic_cast<cBuildingInstance*>(cSelectionManager::GetSelectedObject());
  if (TakesRallyPoint(building, side)) {
    // A click on the cell that is already the only rally point changes nothing. With several
    // points the list is cleared and replaced even if the cell is among them.
    if (building->m_rallyPoints.size() == 1 && building->m_rallyPoints[0] == cell) return;
    building->ClearRallyPoints();
    building->AddRallyPoint(cell);
    cSelectionManager::SetFirstMovePoint(cell);
    cSelectionManager::CreateMovePointFlags();
    return;
  }

  cArmyInstance* movers[UnitMovementUtils::kMaxArmies];
  UnitMovementUtils::Cell cells[UnitMovementUtils::kMaxArmies];
  const int count = UnitMovementUtils::GetSelectedUnits(movers);
  // Filled before ComputeFormation, so a slot it does not write holds a known -1, -1.
  for (UnitMovementUtils::Cell& c : cells) c = {-1, -1};
  bool onMap = false, offMap = false;
  // The conditional picks which flag to set, so both end up true only when the selection mixes
  // armies on the map with armies off it.
  for (int i = 0; i < count; ++i) (movers[i]->IsOnMap() ? onMap : offMap) = true;
  // A garrison ordered together with armies outside steps out to join them, as it leaves at any
  // order: the host hears of it and says where each stands.
  if (onMap && offMap)
    for (int i = 0; i < count; ++i)
      if (!movers[i]->IsOnMap() && movers[i]->GarrisonBuilding()) movers[i]->RunOnUnGarrisonScripts();
  // cells[i] belongs to movers[i], and the order loop below relies on the shared index. The last
  // argument is true when the armies differ in type.
  UnitMovementUtils::ComputeFormation(x, y, count, movers, cells, !UnitMovementUtils::AllSameType(count, movers));
  // A garrison ordered out becomes the selection it now is.
  if (count > 0 && !movers[0]->IsOnMap()) {
    // The armies were copied into movers beforehand, so clearing the selection does not lose them
    // and each can be selected again.
    cSelectionManager::ClearSelection();
    for (int i = 0; i < count; ++i) movers[i]->Select();
  }

  bool closing = false;
  if (count == 0) {
    cSelectionManager::ClearMovePoints(false);
  } else if (queue == 1) {
    cSelectionManager::SetFirstMovePoint(cell);
    cSelectionManager::CreateMovePointFlags();
  } else {
    // A closed route takes no further points. The return comes before the order loop, so no army
    // gets an order or plays a sound.
    if (cSelectionManager::IsRouteClosed()) return;
    // Closing needs two points and a click on exactly the first one's cell. With A and B set, a
    // click on A closes the loop; with A alone, the same click goes on to AddMovePoint.
    if (cSelectionManager::GetMovePointCount() >= 2 && cSelectionManager::GetMovePoint(0) == cell) {
      closing = true;
      cSelectionManager::ReplayMovePointEffects();
    } else {
      cSelectionManager::AddMovePoint(cell);
      cSelectionManager::CreateMovePointFlags();
    }
  }

  const bool oneShot = m_ctrlHeld != 0;
  for (int i = 0; i < count; ++i) {
    cArmyInstance* army = movers[i];
    if (closing) {
      // The route the queue already holds turns into a loop; no order is added.
      cOrderQueue& orders = army->m_orders;
      const cOrder* front = orders.Front();
      // Only a queue of two or more orders with a move in front starts repeating; an army with a
      // shorter queue, or with another kind of order in front, is left as it is.
      if (!orders.m_repeat && orders.GetCount() >= 2 && front && front->m_type == ORDER_MOVE) orders.m_repeat = 1;
    } else {
      army->QueueMoveOrder(cells[i].x, cells[i].y, queue, true, oneShot);
    }
    PlayOrderSound(army);
  }
  // Marking the route closed makes the check above turn away later appending clicks, and the loop
  // also ends a rally mode.
  if (closing) {
    cSelectionManager::SetRouteClosed(true);
    if (m_mode == INPUT_ARMY_RALLY || m_mode == INPUT_BUILDING_RALLY) m_mode = INPUT_NORMAL;
  }
}

void cGameInputHandler::OrderOnObject(cMapObjectActiveInstance* target) {
  if (!target || !target->m_alive) return;
  const int queue = InputState::IsShiftDown() ? 2 : 1;
  const int16_t side = cGameMode::Get().GetLocalSide();
  const bool allied = cGameScenarioData::GetInstance()->AreAllied(target->m_side, side);
  const bool own = target->m_side == side;
  const bool chest = target->m_activeKind == KIND_CHEST;
  const bool ctrl = m_ctrlHeld != 0;
  const cMapSystem* map = cMapSystem::GetInstance();

  // With no building selected, -1, the armies in the selection list take the order. Otherwise the
  // selected building and its garrison do, further down.
  if (map->m_selectedBuilding == -1) {
    int counted = 0;
    cArmyInstance* nearest = nullptr;
    int32_t nearestDistance = 9999999;
    cListIterator it;
    it.Init(cListManager::LIST_SELECTION, 1, -1);
    for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next()) {
      if (o->m_side != side || o->m_activeKind != KIND_ARMY) continue;
      cArmyInstance* army = static_cast<cArmyInstance*>(o);
      ++counted;
      if (chest) {
        const int32_t dx = army->m_gridPos.x - target->m_gridPos.x, dy = army->m_gridPos.y - target->m_gridPos.y;
        // Distances are compared squared: an army 3 cells across and 4 down scores 25. On a tie
        // the army met first stays, as only a smaller value replaces it.
        if (dx * dx + dy * dy < nearestDistance) {
          nearestDistance = dx * dx + dy * dy;
          nearest = army;
        }
      } else if (own && !ctrl) {
        if (target->m_activeKind == KIND_ARMY) {
          army->QueueGuardOrder(target->m_id, queue, true);
          PlayOrderSound(army);
        } else {
          army->QueueGarrisonOrder(target->m_id, queue, true);
        }
        cSelectionManager::ClearMovePoints(false);
      } else {
        const bool alliedBuilding = allied && target->m_activeKind == KIND_BUILDING;
        // Ctrl lifts the ban on allies but not the other refusals: an army never attacks itself,
        // nor its own side's objects unless they are destructible by their owner, nor an allied
        // building without m_destroyOnDeath. The continue skips the clearing of the move points
        // too.
        if (target == army || (!ctrl && allied) || army->m_status.m_attackDisabled ||
            (target->m_side == army->m_side && !target->m_destructibleByOwner) ||
            (alliedBuilding && !static_cast<cBuildingInstance*>(target)->m_destroyOnDeath))
          continue;
        cSelectionManager::ClearMovePoints(false);
        army->QueueAttackOrder(target->m_id, queue, true, false);
        PlayOrderSound(army);
      }
    }
    // An own building is selected by the click only if the list held no army of the side; with one
    // there, the click was a garrison order or, with ctrl, an attack.
    if (counted == 0 && own && target->m_activeKind == KIND_BUILDING) SelectTarget(target);
    // One army is enough for a chest, and the nearest is known only once the whole list has been
    // walked.
    if (chest && nearest) {
      cSelectionManager::ClearMovePoints(false);
      nearest->QueueActivateOrder(target->m_id, queue, false, false);
    }
    return;
  }

  cBuildingInstance* building = building_lookup::BuildingById(map->m_selectedBuilding);
  if (!building || building->m_side != side) {
    SelectTarget(target);
    return;
  }
  // The tests run left to right, so Attack is called only for a building that can attack and a
  // target that is not allied, or with ctrl held. The attack action starts only if Attack returns
  // more than 0.
  if (building->CanAttack() && (ctrl || !allied) && building->Attack(target->m_id) > 0) {
    building->SetAction(ACTION_ATTACK, -1, -1, target);
    building->ProcessAction();
  }
  if (building->m_garrisonGroup == -1) return;
  const UnitGroup* group = UnitGroupManager::GetInstance()->GetGroup(building->m_garrisonGroup);
  // A group id that finds no group falls back to selecting the target, whereas a building with no
  // garrison, -1, has already returned without touching the selection.
  if (!group) {
    SelectTarget(target);
    return;
  }
  cSelectionManager::ClearSelection();
  for (int16_t i = 0; i < group->GetCount(); ++i) {
    cArmyInstance* army = group->GetUnit(i);
    // GetUnit can yield null within the count, so empty places are skipped.
    if (!army) continue;
    if (own) {
      if (target->m_activeKind == KIND_ARMY) {
        army->QueueGuardOrder(target->m_id, queue, true);
        PlayOrderSound(army);
      } else {
        army->QueueGarrisonOrder(target->m_id, queue, true);
      }
    } else if (!allied && !chest) {
      army->QueueAttackOrder(target->m_id, queue, true, false);
      PlayOrderSound(army);
      army->Select();
    }
  }
}
