// The game handler's mouse: selection by click, the targeting modes' clicks, the orders of the
// right button and the confirmation of a building placement.
#include <cstdlib>

#include "Engine/ar3d/Actor.h"
#include "Framework/Core/RootWindow.h"
#include "Framework/Core/cVorlMenu.h"
#include "Game/Multiplayer/cHostOutbox.h"
#include "Game/Armies/SelectedArmies.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Hud/cConversationPanel.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cInfoPanel.h"
#include "Game/HudCommand/cFunctionPanel.h"
#include "Game/InGame/cVictorySceneManager.h"
#include "Game/Input/PlaceBuildingMessage.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Input/cSelectionManager.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Multiplayer/SendToAll.h"
#include "Game/Objects/BuildingLookup.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cListManager.h"
#include "Game/GameData/SpellManager.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Scenario/GameMode.h"

namespace {

// Accepts null, so the result of a pick or an id look-up can be passed straight in.
bool Alive(const cMapObjectActiveInstance* object) { return object && object->m_alive; }

// The left and right press handlers call this before their modal and HUD checks, so presses that
// go no further are counted too.
void CountClick() { cStatisticsManager::AddStat(STAT_MOUSE_CLICKS, LocalSide(), -1, -1, -1, 1); }

bool SelectionEmpty() { return cListManager::GetInstance()->m_selectionCount == 0; }

// The hidden states of the fog for a side: a cell seen by nobody, or seen once and now dark.
bool HiddenFrom(GridPos cell, int16_t side) {
  // A side outside 0 .. 7 sees nothing, and the return also keeps the shift below within the
  // mask's 16 bits.
  if (side < 0 || side > 7) return true;
  // Each side owns two bits: side 3 shifts the mask 3 left by 6, giving 0xC0, and side 7 shifts it
  // by 14.
  const int visibility = GlobalVisibilityMap::GetVisibility(cell, 3u << (2 * side));
  return visibility == 1 || visibility == 2;
}

}  // namespace

// ---- Gates and look-ups ----

bool cGameInputHandler::Gated() const { return cVorlMenu::AnyModal() || m_panning; }

// True only after a press that hit an object, and while the mouse is less than kNearPixels away on
// each axis, a square rather than a circle. It reads m_objectPressed, so callers must ask before
// clearing that flag.
bool cGameInputHandler::MouseNearPress(int16_t x, int16_t y) const {
  return m_objectPressed && std::abs(x - m_pressX) < kNearPixels && std::abs(y - m_pressY) < kNearPixels;
}

// Bit 1 of the mask asks for armies and bit 2 for buildings; 3 asks for both.
cMapObjectActiveInstance* cGameInputHandler::PickAt(int16_t x, int16_t y, int16_t mask) {
  return PickObject(x, y, mask);
}

// The cell is written even when the point is off the map, so callers must look at the result
// before using it.
bool cGameInputHandler::CellAt(int16_t x, int16_t y, GridPos* cell) {
  int16_t cx = -1, cy = -1;
  ScreenToGrid(x, y, &cx, &cy);
  *cell = GridPos(cx, cy);
  return cMapSystem::GetInstance()->GetGrid(cx, cy) != nullptr;
}

void cGameInputHandler::EndPlacement() {
  // Makes the call harmless when nothing is being placed, as on an ordinary HUD press.
  if (!m_placement.m_active) return;
  // Puts the record back to its empty state, with -1 for no display, type or producer, so the next
  // placement inherits nothing from this one.
  m_placement.m_active = 0;
  m_placement.m_class = PLACEMENT_BUILDING;
  m_placement.m_displayId = -1;
  m_placement.m_typeIndex = -1;
  m_placement.m_reference = -1;
  RemoveGhost();
}

// ---- Left button ----

int16_t cGameInputHandler::OnLeftDown(int16_t x, int16_t y) {
  // Counted first, ahead of the modal, game-over and HUD checks.
  CountClick();
  cInputHandler::OnLeftDown(x, y);
  if (Gated() || cVictoryConditions::IsGameOver()) return 0;
  // While a selection box is being dragged the HUD is not asked, so the press goes straight to the
  // map.
  if (!cSelectionManager::IsDragSelecting()) {
    const int32_t oldMode = m_mode;
    // The mode is cleared before the HUD sees the press, so whatever it holds afterwards was set
    // by the HUD button. This also means that a HUD press entering no mode cancels the targeting
    // that was under way.
    m_mode = INPUT_NORMAL;
    m_overHud = cFloatingManager::GetInstance()->OnMouse(x, y, m_buttonState) ? 1 : 0;
    if (m_overHud) {
      // Any press on the HUD gives up a building placement in progress.
      EndPlacement();
      // The HUD keeps the mode its button entered; the rally buttons pressed again end theirs.
      if ((oldMode == INPUT_ARMY_RALLY && m_mode == INPUT_ARMY_RALLY) ||
          (oldMode == INPUT_BUILDING_RALLY && m_mode == INPUT_BUILDING_RALLY)) {
        m_mode = INPUT_NORMAL;
      } else if (m_mode == INPUT_ARMY_RALLY) {
        // The waypoints that follow start a new route.
        ForEachSelectedArmy([](cArmyInstance* army) {
          // The current action is stopped as well as the queue, otherwise the army would carry on
          // with what it was doing before the first new waypoint.
          army->SetAction(ACTION_IDLE, -1, -1, nullptr);
          army->m_orders.Clear();
        });
      } else if (m_mode == INPUT_BUILDING_RALLY) {
        // The selected building is found by its id; if it no longer exists, there is nothing to
        // clear.
        if (cBuildingInstance* building = building_lookup::BuildingById(cMapSystem::GetInstance()->m_selectedBuilding))
          building->ClearRallyPoints();
      }
      return 0;
    }
    // The press missed the HUD, so the targeting mode set aside above is restored for
    // TargetingPress.
    m_mode = oldMode;
  }
  // True means the targeting mode used the press; otherwise it goes on to select as usual.
  if (TargetingPress(x, y)) return 0;
  NormalPress(x, y);
  return 0;
}

// Handles a left press according to the mode and tells whether it was used up. False, for a normal
// mode or a press the mode could not use, lets OnLeftDown pass it to NormalPress.
bool cGameInputHandler::TargetingPress(int16_t x, int16_t y) {
  const int16_t side = LocalSide();
  GridPos cell;
  switch (m_mode) {
    case INPUT_SPELL_TARGET: {
      SpellManager* spells = SpellManager::GetInstance();
      const cSpellDefinition* spell = spells->GetSpell(m_spellId);
      if (!spell) return true;
      const int32_t flags = spell->SpellFlags;
      bool target = false;
      // Spells that are not directed, or that target indirectly, take any cell on the map; the
      // rest need a living army or building, and use the cell it stands on.
      if (!(flags & SpellFlag_Directed) || (flags & SpellFlag_TargetsIndirect)) {
        target = CellAt(x, y, &cell);
      } else {
        // Armies come first: a building is picked only if no living army was found, so an army in
        // front of a building takes the spell when both may be targets.
        cMapObjectActiveInstance* army = (flags & SpellFlag_TargetsUnits) ? PickAt(x, y, 1) : nullptr;
        cMapObjectActiveInstance* building =
            !Alive(army) && (flags & SpellFlag_TargetsBuildings) ? PickAt(x, y, 2) : nullptr;
        if (Alive(army)) {
          cell = army->m_gridPos;
          target = true;
        } else if (Alive(building)) {
          cell = building->m_gridPos;
          target = true;
        }
      }
      if (target && spells->CanCastSpellAt(m_spellId, m_caster, cell.Packed()) == 1)
        spells->CastSpell(m_spellId, m_caster, cell.Packed());
      // The mode ends whether or not the spell was cast, so a miss or a refused target means
      // starting the spell again.
      m_mode = INPUT_NORMAL;
      return true;
    }
    case INPUT_DEMONSTONE_TARGET: {
      // The power is the stone's owner's to use; a press on no object, or with the stone gone,
      // ends the mode and selects as a normal press.
      m_mode = INPUT_NORMAL;
      cMapObjectActiveInstance* object = PickAt(x, y, 3);
      // Found by id at the time of the press, because the stone may have been lost since the mode
      // began.
      const cMapObjectActiveInstance* stone = cActiveObjectInstanceManager::GetInstance()->GetObject(m_demonstone);
      if (!Alive(stone) || !object) return false;
      cDemonstoneManager* stones = cDemonstoneManager::GetInstance();
      if (stones->CanUseDemonStone(stone->m_side, m_demonstone, m_demonstoneKind, object->m_id))
        stones->UseDemonStone(stone->m_side, m_demonstone, m_demonstoneKind, object->m_id);
      return true;
    }
    case INPUT_SUMMON_TARGET: {
      // The clicked cell itself must be seen: the cursor's cell may be one the mouse left.
      if (CellAt(x, y, &cell) && cMapSystem::GetInstance()->GetGrid(cell)->IsFree() &&
          !HiddenFrom(cell, m_summonSide)) {
        // The host checks the side and pays the essence; this machine only asks.
        cSummonUnitMessage summon;
        // The request names the side and type only; -1 stands for no army yet.
        summon.army = -1;
        summon.type = static_cast<int16_t>(m_summonType);
        summon.side = side;
        summon.cell.x = cell.x;
        summon.cell.y = cell.y;
        summon.cost = m_summonCost;
        // When the message cannot be sent to the host, the same handler is run here directly, so
        // both routes end in the same code.
        if (!SendToMachine(cMultiplayerManager::TARGET_HOST, 322, summon)) HandleNetMessage(322, 0, summon);
      }
      m_cursorCache = 0;
      // A cell that is off the map, occupied or hidden also ends the mode, without a request.
      m_mode = INPUT_NORMAL;
      return true;
    }
    case INPUT_PROTECT_TARGET: {
      cMapObjectActiveInstance* object = PickAt(x, y, 3);
      const bool onCell = CellAt(x, y, &cell);
      // Empty ground queues guarding the area and an own object queues guarding that object. An
      // object of another side gives no order, but still ends the mode.
      if (!Alive(object) && onCell) {
        ForEachSelectedArmy([&](cArmyInstance* army) {
          if (army->m_alive) army->QueueGuardAreaOrder(cell.Packed(), 0, false, true);
        });
      } else if (Alive(object) && object->m_side == side) {
        ForEachSelectedArmy([&](cArmyInstance* army) {
          if (army->m_alive) army->QueueGuardOrder(object->m_id, 0, false);
        });
      }
      m_mode = INPUT_NORMAL;
      return true;
    }
    case INPUT_ARMY_RALLY: {
      cMapObjectActiveInstance* object = PickAt(x, y, 3);
      if (!Alive(object)) {
        // A press off the map is handed on to NormalPress with the mode left as it is.
        if (!CellAt(x, y, &cell)) return false;
        OrderToCell(cell.x, cell.y);
        // Holding Shift keeps the mode, so each further press adds another waypoint.
        if (!InputState::IsShiftDown()) m_mode = INPUT_NORMAL;
        return true;
      }
      // Only an own building takes a garrison order; a press on any other living object just ends
      // the mode.
      if (object->m_activeKind == KIND_BUILDING && object->m_side == side)
        ForEachSelectedArmy([&](cArmyInstance* army) { army->QueueGarrisonOrder(object->m_id, 2, true); });
      m_mode = INPUT_NORMAL;
      return true;
    }
    case INPUT_BUILDING_RALLY: {
      // The cast gives null when nothing or an army is selected, and Alive then turns the press
      // into a plain end of the mode.
      cBuildingInstance* selected = dynamic_cast<cBuildingInstance*>(cSelectionManager::GetSelectedObject());
      // Ended up front so that each way out below leaves normal mode; only a Shift press on the
      // ground enters it again for another point.
      m_mode = INPUT_NORMAL;
      if (!Alive(selected) || selected->m_side != side) return true;
      cMapObjectActiveInstance* object = PickAt(x, y, 3);
      if (!Alive(object) && CellAt(x, y, &cell)) {
        selected->AddRallyPoint(cell);
        if (InputState::IsShiftDown()) m_mode = INPUT_BUILDING_RALLY;
      } else if (Alive(object) && object->m_activeKind == KIND_BUILDING && object->m_side == side) {
        // A rally point on an own building is stored as its cell and finishes the route, Shift or
        // not.
        selected->AddRallyPoint(object->m_gridPos);
      }
      return true;
    }
    default: return false;
  }
}

void cGameInputHandler::NormalPress(int16_t x, int16_t y) {
  if (m_placement.m_active) return;  // the release confirms it
  const bool shift = InputState::IsShiftDown();
  const int16_t side = LocalSide();
  cMapObjectActiveInstance* object = PickAt(x, y, 3);
  if (!shift) cSelectionManager::ClearSelection();
  // Cleared first and set again only if an object is hit, so MouseNearPress cannot use an earlier
  // press.
  m_objectPressed = 0;
  if (object && object->m_activeKind == KIND_BUILDING) {
    // Cleared even with Shift held: a building is selected alone and does not join other objects.
    cSelectionManager::ClearSelection();
    object->Select();
    m_objectPressed = 1;
  } else if (Alive(object) && object->m_selectable) {
    // An enemy army is never added to a selection: it replaces it.
    if (shift && !SelectionEmpty() && object->m_side != side) cSelectionManager::ClearSelection();
    if (m_doubleClick) {
      cListIterator it;
      it.Init(cListManager::LIST_SIDE, 1, side);
      for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next()) {
        if (cSelectionManager::GetMarkerCount() > cListManager::kMaxSelected) break;
        // A double click gathers the local side's living armies of the clicked type that are on
        // the screen; those already selected are passed over.
        if (o->m_alive && !o->m_selected && o->m_typeId == object->m_typeId && o->IsOnScreen()) o->Select();
      }
      // The clicked army itself, whichever side it is on.
      object->Select();
    } else if (!object->m_selected) {
      object->Select();
    } else if (shift) {
      // Shift on an army already selected takes it out again, so repeated Shift clicks switch it
      // in and out.
      object->Deselect();
    }
    m_objectPressed = 1;
  } else {
    const cMapObjectActiveInstance* selected = cSelectionManager::GetSelectedObject();
    // Shift over empty ground keeps a selection of armies, so that a box dragged from here can add
    // to it. Without Shift, or with a building selected, the selection and its panels are cleared.
    if (!shift || !(selected == nullptr || selected->m_activeKind == KIND_ARMY)) {
      cSelectionManager::ClearSelection();
      cInfoPanel::ClearObject();
      m_objectPressed = 0;
      cFunctionPanel::SetCurrentFunction(0, -1);
    }
  }
  if (!cVictorySceneManager::IsSceneRunning()) {
    int16_t px = -1, py = -1;
    // The drag starts from a point on the ground plane, and OnLeftUp converts its end in the same
    // way, so both corners of the box share one set of coordinates.
    ScreenToPlane(x, y, &px, &py, 0.0f);
    cSelectionManager::SetDragStart(px, py);
  }
  // Kept in screen pixels for MouseNearPress.
  m_pressX = x;
  m_pressY = y;
}

int16_t cGameInputHandler::OnLeftUp(int16_t x, int16_t y) {
  cInputHandler::OnLeftUp(x, y);
  if (Gated() || cVictoryConditions::IsGameOver()) return 0;
  // Must be read before the next line, since MouseNearPress is false once m_objectPressed is
  // cleared.
  const bool near = MouseNearPress(x, y);
  m_objectPressed = 0;
  const bool shift = InputState::IsShiftDown();
  int16_t px = -1, py = -1;
  ScreenToPlane(x, y, &px, &py, 0.0f);
  const bool dragging = cSelectionManager::FinishDrag(px, py);
  cMapObjectActiveInstance* selected = cSelectionManager::GetSelectedObject();
  // The armies a SHIFT drag box hovers join the selection. Only a drag's: after a plain
  // SHIFT-click the army under the mouse is hovered too, and the click may just have let it go.
  if (shift && dragging && selected && selected->m_activeKind == KIND_ARMY) {
    const int16_t side = selected->m_side;
    cListIterator it;
    // The hover list holds armies of any side, so each is held to the side of the army already
    // selected.
    it.Init(cListManager::LIST_HOVER, 1, -1);
    for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next())
      if (o->m_side == side && o->m_alive && !o->m_selected) o->Select();
  }
  // (-1, -1) stands for no drag, and is set even if no box was drawn.
  cSelectionManager::SetDragStart(-1, -1);
  // The HUD gets the release only if it ended neither a drag nor a click on an object; a slight
  // slip from a pressed object onto a panel is thus not taken for a HUD click.
  if (!dragging && !near) {
    m_overHud = cFloatingManager::GetInstance()->OnMouse(x, y, m_buttonState) ? 1 : 0;
    if (m_overHud) return 0;
  }
  // True means the placement has dealt with the release; false lets it go on to select.
  if (m_placement.m_active && m_placement.m_class == PLACEMENT_BUILDING && ConfirmPlacement()) return 0;
  // The box chose the selection; its markers come with the next frame.
  if (dragging && !SelectionEmpty()) return 0;
  SelectOnRelease(x, y);
  return 0;
}

namespace {

// The type of a placement record: its index in the registry, null for none.
const cMapObject* PlacedType(const cBuildingPlacement& placement) {
  if (placement.m_typeIndex < 0) return nullptr;
  return cActiveObjectManager::GetInstance()->GetTypeAt(placement.m_typeIndex);
}

}  // namespace

// Checks the cell, takes the cost and has the building made, here or by the host. It returns true
// when the release is used up, which includes a blocked cell or too few resources: the placement
// then stays active for another try.
bool cGameInputHandler::ConfirmPlacement() {
  if (m_placement.m_cellX == -1 || m_placement.m_cellY == -1 || !CanPlaceAt(m_placement.m_cellX, m_placement.m_cellY))
    return true;
  const int16_t side = LocalSide();
  cGameSide* owner = cGameScenarioData::GetInstance()->GetGameSide(side);
  cBuildingInstance* producer =
      m_placement.m_reference != -1 ? building_lookup::BuildingById(m_placement.m_reference) : nullptr;
  const cMapObject* type = PlacedType(m_placement);
  if (producer && owner && type) {
    // The cost comes from the producer's option for this type. Without a producer or such an
    // option nothing is charged.
    if (const ProductionOption* option = producer->FindProductionOption(1, type->m_id)) {
      // An unaffordable placement stays, so the player may wait for the stock to grow.
      if (!owner->m_resources.CanAfford(option->cost)) return true;
      owner->m_resources -= option->cost;
    }
  }
  // The host builds a client's building and tells every machine, this one too.
  if (!cHostOutbox::Level().AskHost(312, MakePlaceBuildingMessage(m_placement, side))) {
    // AskHost did not take the request, so this machine builds the object itself.
    PlaceOnHost();
    return true;
  }
  // The request carries its own copy of the placement, so the record can be closed before the host
  // answers.
  m_placement.m_active = 0;
  RemoveGhost();
  return false;
}

void cGameInputHandler::PlaceOnHost() {
  const int16_t side = LocalSide();
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  const cMapObject* type = PlacedType(m_placement);
  // The id is copied now because the creation and the message below both need it after the
  // placement has been closed.
  const int16_t typeId = type ? type->m_id : -1;
  // Taken before the ghost goes: its removal forgets the cell, and a building placed at none
  // would be put at the nearest free cell to the map's corner.
  const int16_t cellX = m_placement.m_cellX, cellY = m_placement.m_cellY;
  const int32_t kind = m_placement.m_buildingKind, reference = m_placement.m_reference;
  const float heading = m_placement.m_heading;
  m_placement.m_active = 0;
  RemoveGhost();
  cBuildingInstance* building = nullptr;
  switch (kind) {
    case BK_LAIR: building = table->CreateLair(typeId, side, 0); break;
    case BK_CITY: building = table->CreateCity(typeId, side, 0); break;
    case BK_VILLAGE: building = table->CreateVillage(typeId, side, 0); break;
    case BK_PORTAL: building = table->CreatePortal(typeId, side, 0); break;
    case BK_SITE: building = table->CreateSite(typeId, side, 0); break;
    default: break;
  }
  // Reached with null for a kind not in the switch or a creation that failed; there is nothing to
  // place or announce.
  if (!building) return;
  // Set before PlaceAt, on both the object and its actor, so that the building and its model face
  // the same way.
  building->m_heading = heading;
  if (building->m_actor) building->m_actor->set_heading(heading);
  // An object that cannot stand on the cell is deleted at once, before it is attached to a
  // producer or announced to other machines.
  if (!building->PlaceAt(cellX, cellY)) {
    table->DeleteObject(building->m_id);
    return;
  }
  // Looked up again by id: the producer may be absent, and the building then stands without a
  // parent.
  cBuildingInstance* producer = reference != -1 ? building_lookup::BuildingById(reference) : nullptr;
  if (producer) {
    // Attached before the scripts run, so a script for this event finds the new building already
    // joined to its producer.
    producer->AttachBuilding(building->m_id);
    building_lookup::RunBuildingScripts(producer, cBuildingEventScripts::ON_BUILDATTACHMENT, producer->m_id,
                                        building->m_id, 0, 3);
    cFunctionPanel::RefreshCurrentSubPanel();
  }
  // Sent last, once the building stands and its id is known. The cell is read back from the
  // building rather than from the request, so other machines get the place it really took.
  cCreateBuildingMessage created;
  created.kind = kind;
  created.building = building->m_id;
  created.parent = producer ? producer->m_id : kNoInstance;
  created.type = typeId;
  created.side = side;
  created.cell.x = building->m_gridPos.x;
  created.cell.y = building->m_gridPos.y;
  created.heading = heading;
  created.time = cBuildingInstance::StartTime();
  cHostOutbox::Level().Tell(311, created);
}

void cGameInputHandler::SelectOnRelease(int16_t x, int16_t y) {
  // A fallback for a release that left no markers and no selected building; it does not disturb a
  // selection already made by the press.
  if (cSelectionManager::GetMarkerCount() != 0 || cMapSystem::GetInstance()->m_selectedBuilding != -1) return;
  const bool shift = InputState::IsShiftDown();
  cMapObjectActiveInstance* object = PickAt(x, y, 7);
  if (!shift) cSelectionManager::ClearSelection();
  if (!object) return;
  if (object->m_activeKind == KIND_BUILDING) {
    cSelectionManager::ClearSelection();
    object->Select();
    cFunctionPanel::SetCurrentFunction(1, 0);
  } else if (object->m_activeKind == KIND_ARMY && object->m_alive) {
    // The same rule as in NormalPress: an army of another side replaces the selection instead of
    // joining it.
    if (shift && !SelectionEmpty() && object->m_side != LocalSide()) cSelectionManager::ClearSelection();
    object->Select();
  }
}

// ---- Right button ----

int16_t cGameInputHandler::OnRightDown(int16_t x, int16_t y) {
  // A right press first cancels targeting. Leaving the demonstone mode lets the press go on to
  // give an order, while the other four modes use it up before it is counted as a click.
  switch (m_mode) {
    case INPUT_DEMONSTONE_TARGET: m_mode = INPUT_NORMAL; break;
    case INPUT_SPELL_TARGET:
    case INPUT_PROTECT_TARGET:
    case INPUT_ARMY_RALLY:
    case INPUT_BUILDING_RALLY: m_mode = INPUT_NORMAL; return 0;
    default: break;
  }
  CountClick();
  cInputHandler::OnRightDown(x, y);
  if (m_panning) return 0;
  // Tested ahead of Gated, so a placement can be cancelled even while a modal menu is open.
  if (m_placement.m_active) {
    EndPlacement();
    return 0;
  }
  if (Gated()) return 0;
  if (!cSelectionManager::IsDragSelecting()) {
    m_overHud = cFloatingManager::GetInstance()->OnMouse(x, y, m_buttonState) ? 1 : 0;
    if (m_overHud) return 0;
  }
  // The wider mask 7 is the one SelectOnRelease uses too, where presses of the left button pick
  // with 3.
  cMapObjectActiveInstance* object = PickAt(x, y, 7);
  // A dead object is treated like bare ground, and the order goes to the cell beneath the mouse.
  if (Alive(object)) {
    OrderOnObject(object);
    return 0;
  }
  GridPos cell;
  // Off the map there is no cell to go to, so no order is given.
  if (CellAt(x, y, &cell)) OrderToCell(cell.x, cell.y);
  return 0;
}

int16_t cGameInputHandler::OnRightUp(int16_t x, int16_t y) {
  // Ends the guard targeting on release as well, before the base handler or the HUD sees the
  // button.
  if (m_mode == INPUT_PROTECT_TARGET) {
    m_mode = INPUT_NORMAL;
    return 0;
  }
  cInputHandler::OnRightUp(x, y);
  if (Gated()) return 0;
  if (!cSelectionManager::IsDragSelecting())
    m_overHud = cFloatingManager::GetInstance()->OnMouse(x, y, m_buttonState) ? 1 : 0;
  return 0;
}

int16_t cGameInputHandler::OnMouseMove(int16_t x, int16_t y) {
  // Each move is recorded with its position before any check, so travel over menus and during
  // panning counts too.
  cStatisticsManager::AddStat(STAT_MOUSE_TRAVEL, LocalSide(), -1, x, y, 1);
  cInputHandler::OnMouseMove(x, y);
  if (cVorlMenu::AnyModal() || m_panning || m_rotating) return 0;
  // The HUD is not told of moves while a box is dragged or while the mouse is still close to a
  // pressed object, and m_overHud keeps its last value meanwhile.
  if (!cSelectionManager::IsDragSelecting() && !MouseNearPress(x, y))
    m_overHud = cFloatingManager::GetInstance()->OnMouse(x, y, m_buttonState) ? 1 : 0;
  return 0;
}
