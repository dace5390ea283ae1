// The game handler's keys: the key bindings of the game data, the built-in keys, game speed,
// pause, quick save, the unit list and the cheats.
#include <cstdio>

#include "Engine/ar3d/Actor.h"
#include "Framework/Core/cVorlMenu.h"
#include "Framework/Base/cLogger.h"
#include "Game/Armies/UnitGroupManager.h"
#include "Game/Armies/SelectedArmies.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/cLoadGameMenu.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/Hud/cConversationPanel.h"
#include "Game/Hud/cInGameMenu.h"
#include "Game/Hud/cNotificationPanel.h"
#include "Game/Hud/cResourcesPanel.h"
#include "Game/HudCommand/cCommandPanel.h"
#include "Game/HudCommand/cFunctionPanel.h"
#include "Game/InGame/cDiplomaticSettingsMenu.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/InGame/cObjectivesMenu.h"
#include "Game/InGame/cPauseMenu.h"
#include "Game/InGame/cPopupInfo.h"
#include "Game/InGame/cSaveGameMenu.h"
#include "Game/InGame/cDemonStoneMenu.h"
#include "Game/InGame/cTutorialMenu.h"
#include "Game/InGame/cVictorySceneManager.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Input/cKeyManager.h"
#include "Game/Input/cSelectionManager.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cFeatureInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Rules/ParticleSystemManager.h"
#include "Game/GameData/SpellManager.h"
#include "Game/Rules/VictoryMessages.h"
#include "Game/Rules/cMissileInstance.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Scenario/cSide.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/Settings/cGameSettings.h"
#include "Game/Scenario/GameMode.h"
#include "Game/VQRMain/Globals.h"

namespace {

// RunCheat adds this to the local side for both Alt+N and Alt+D.
constexpr int32_t kCheatEssence = 500;    // what a demonstone essence cheat key gives the local side
constexpr int16_t kTemporaryType = 1704;  // an army type a binding lends out for a while
// Three minutes: 180000 / 1000 = 180 seconds. BindArmy hands it to SetLifeSpan.
constexpr int32_t kLoanTime = 180000;     // ms
// ChangeSpeed keeps the speed inside these limits and builds a message tag from the number, so
// each value from 1 to 6 needs its own text; widening the range means adding texts too.
constexpr int kSpeedMin = 1, kSpeedMax = 6;
// Size of the caster array on BindSpell's stack; the loop that fills it must keep testing against
// this.
constexpr int kMaxSpellCasters = 32;

// A network session: several machines keep one clock, so its speed and pause are the host's.
bool NetworkSession() { return cGameMode::Get().IsMultiplayer(); }

// The tutorial counts as running for as long as its menu object exists. The load and save keys are
// shut off by this.
bool TutorialRunning() { return cTutorialMenu::HasInstance(); }

// The tag is looked up for the first text of the message and the second text stays empty.
void Notify(const char* tag) { cNotificationPanel::AddMessage(frontend::Text(tag), ""); }

// The next side after `side` in the order 0 .. 8, 0 that the game has; neutral always counts.
int16_t NextSide(int16_t side) {
  // Walks the ring of nine numbers starting just after the given side. With sides 0 and 2 in the
  // game, side 0 first tries 1, which is skipped if it is empty, and then returns 2.
  const cGameScenarioData* game = cGameScenarioData::GetInstance();
  for (int step = 1; step <= 9; ++step) {
    // The remainder closes the ring: from side 8 the first step gives (8 + 1) % 9 = 0. The ninth
    // step gives the starting side itself, so a side with no other to go to can come back
    // unchanged.
    const int16_t next = static_cast<int16_t>((side + step) % 9);
    if (next == cScenarioData::kNeutralSide || game->GetGameSide(next)) return next;
  }
  return cScenarioData::kNeutralSide;
}

}  // namespace

// ---- Key press ----

int16_t cGameInputHandler::OnKey(int16_t key) {
  // A modal menu keeps the key from everything below, the base handler included; 0 tells the
  // caller that the key was not used here.
  if (cVorlMenu::AnyModal()) return 0;
  // While a conversation runs, Enter moves it on and Escape belongs to it; one that blocks the
  // game's input takes every other key too.
  if (cConversationPanel::IsShown()) {
    // Enter is used up by the conversation even when it does not block input, so it cannot also
    // trigger a binding.
    if (key == KEY_ENTER) {
      cConversationPanel::PressFromKey();
      return 1;
    }
    // Returning here keeps Escape from opening the in-game menu behind the conversation. In a
    // conversation that does not block, the other keys carry on to the bindings and built-in keys.
    if (key == KEY_ESCAPE || cConversationPanel::BlocksInput()) return 0;
  }
  // The base handler sees the key before any binding does, and its result is not used: what this
  // method returns depends on the binding or built-in key alone.
  cInputHandler::OnKey(key);
  // The bindings are read for the local side's race at the first key of a running game.
  if (cGameMode::Get().IsRunningGame()) {
    // Outside a running game the bindings are skipped and the key goes straight to RunBuiltInKey.
    if (const KeyBinding* binding = cKeyManager::GetInstance()->FindBinding(key)) {
      // A bound key never runs a built-in key.
      RunBinding(*binding);
      // The key counts as used even if the binding did nothing, such as an army binding in a
      // network session or a spell name that is not found.
      return 1;
    }
  }
  return RunBuiltInKey(key) ? 1 : 0;
}

// ---- Bindings ----

void cGameInputHandler::RunBinding(const KeyBinding& binding) {
  // The binding's type decides whether its name or its id is read: the demonstone case uses the
  // id, the others look the name up. An unknown type does nothing, yet OnKey still treats the key
  // as used.
  switch (binding.type) {
    case KEY_BINDING_ARMY:
      // Armies that change sides or appear from nowhere would part a network game's machines.
      if (!NetworkSession()) BindArmy(binding);
      break;
    case KEY_BINDING_PARTICLE: BindParticle(binding); break;
    case KEY_BINDING_SPELL: BindSpell(binding); break;
    case KEY_BINDING_DS_SPELL:
      // The id comes from the binding data, so it is held to 0 .. kKinds - 1 before it reaches the
      // screen as an index.
      if (binding.id >= 0 && binding.id < cDemonStoneMenu::kKinds)
        if (cDemonStoneMenu* screen = cDemonStoneMenu::GetInstance()) screen->UseStone(binding.id);
      break;
    case KEY_BINDING_SCRIPT: {
      const cMapObjectActiveInstance* selected = cSelectionManager::GetSelectedObject();
      // The script function gets the id of the selected object, or -1 when nothing is selected, so
      // a script must be ready for -1.
      ScriptingEngine::GetInstance()->CallFunction(binding.name.c_str(), selected ? selected->m_id : -1, 0, 0, 1);
      break;
    }
    default: break;
  }
}

// Acts on the cell under the mouse in one of two ways: the first listed object standing there
// passes to the next side, or, if the cell holds none, a new army of the bound type is created for
// the local side. The bound type must exist in both cases, but it is not compared with the army
// found.
void cGameInputHandler::BindArmy(const KeyBinding& binding) {
  cActiveObjectManager* types = cActiveObjectManager::GetInstance();
  const int16_t typeId = types->GetTypeId(binding.name.c_str());
  if (typeId == -1) return;
  int16_t cellX = -1, cellY = -1;
  ScreenToGrid(m_mouseX, m_mouseY, &cellX, &cellY);
  cMapSystem* map = cMapSystem::GetInstance();
  const cMapGrid* cell = map->GetGrid(cellX, cellY);
  // A mouse position off the map ends the binding before the list is searched or anything is
  // created.
  if (!cell) return;
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  cListIterator it;
  it.Init(cListManager::LIST_ALL, 1, -1);
  for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next()) {
    // The match is on the object's own grid position, so clicking a neighbouring cell that a large
    // army overlaps does not find it.
    if (o->m_gridPos.x != cellX || o->m_gridPos.y != cellY) continue;
    cArmyInstance* army = static_cast<cArmyInstance*>(o);
    const int16_t side = NextSide(army->m_side);
    // The test is on the army found, not on the bound type. Its present side has to be noted
    // before ChangeSide below, because afterwards m_side no longer tells who lent it.
    if (army->m_typeId == kTemporaryType) {
      army->SetLifeSpan(1, kLoanTime);
      army->m_status.m_lastSide = army->m_side;
    }
    army->ChangeSide(side, -1, 1);
    // One key press moves one army, even if several share the cell.
    return;
  }
  const cMapObject* type = types->GetTypeById(typeId);
  GridPos free;
  // The room asked for is the type's radius plus one, so a radius of 2 asks for 3; a type without
  // an object counts as radius 0 and asks for 1. If no place is found, free stays none and no army
  // is made.
  map->GetFreeLocation(&free, GridPos(cellX, cellY), static_cast<int16_t>((type ? type->GetRadius() : 0) + 1), 40);
  if (!free.IsNone()) table->CreateArmyAt(typeId, LocalSide(), free, 1);
}

// Places the effect in one of three ways: beside a building's own cell height, attached to a
// picked army's actor, or above the bare ground under the mouse.
void cGameInputHandler::BindParticle(const KeyBinding& binding) {
  const int32_t script = ParticleSystemManager::LookupParticleSystemId(binding.name.c_str());
  if (script == -1) return;
  // The pick mask 3 joins bit 1 for armies and bit 2 for buildings, the two bits that spell
  // targeting uses one at a time.
  cMapObjectActiveInstance* picked = PickObject(m_mouseX, m_mouseY, 3);
  int16_t cellX = -1, cellY = -1;
  ScreenToGrid(m_mouseX, m_mouseY, &cellX, &cellY);
  const cMapSystem* map = cMapSystem::GetInstance();
  cParticleSpawnInfo info;
  info.m_scriptId = script;
  if (picked && picked->m_activeKind == KIND_BUILDING) {
    BoundingSphere sphere{};
    // A building without an actor, or whose actor yields no sphere, counts as radius 0, which
    // leaves the effect 10 above the ground.
    const float radius = picked->m_actor && picked->m_actor->get_bounding_sphere(&sphere) ? sphere.radius : 0.0f;
    const GridPos at = picked->m_gridPos;
    const cMapGrid* cell = map->GetGrid(at);
    // Uses the building's cell rather than the mouse's, 60 world units to a cell, and lifts the
    // effect by half the sphere. Cell (10, 4) at height 20 with radius 80 gives (600, 240, 20 + 10
    // + 40 = 70).
    info.m_position = {at.x * 60.0f, at.y * 60.0f, (cell ? cell->m_height : 0) + 10.0f + radius / 2.0f};
    ParticleSystemManager::CreateParticleSystem(info);
  } else if (picked) {
    const cMapGrid* cell = map->GetGrid(cellX, cellY);
    // The effect is tied to the actor, while its position is still worked out from the mouse cell;
    // off the map the height falls back to 0.
    info.m_actor = picked->m_actor;
    info.m_position = {cellX * 60.0f, cellY * 60.0f, (cell ? cell->m_height : 0) + 30.0f};
    ParticleSystemManager::CreateParticleSystemOnActor(info);
  } else if (const cMapGrid* cell = map->GetGrid(cellX, cellY)) {
    info.m_position = {cellX * 60.0f + 30.0f, cellY * 60.0f, cell->m_height + 10.0f + 200.0f};
    ParticleSystemManager::CreateParticleSystem(info);
  }
}

// Settles who casts and where, then either casts at once or, for a directed spell, leaves the
// target to the next left press, which TargetingPress handles.
void cGameInputHandler::BindSpell(const KeyBinding& binding) {
  SpellManager* spells = SpellManager::GetInstance();
  const int32_t spellId = spells->LookupSpellIdFromName(binding.name.c_str());
  // An unknown name gives id -1 and so a null spell, which ends the binding quietly.
  const cSpellDefinition* spell = spellId == -1 ? nullptr : spells->GetSpell(spellId);
  if (!spell) return;
  // The caster number has two meanings: the local side for a spell without a source, and an army's
  // instance id once a sourced spell has chosen one below.
  int32_t caster = LocalSide();
  GridPos target;
  if (spell->SpellFlags & SpellFlag_Sourced) {
    cArmyInstance* casters[kMaxSpellCasters];
    int count = 0;
    // Only selected armies that can cast this spell are gathered; those past the 32nd are passed
    // over so the array cannot overflow.
    ForEachSelectedArmy([&](cArmyInstance* army) {
      if (count < kMaxSpellCasters && spells->UnitCanCastSpell(spellId, army->m_id) == 1) casters[count++] = army;
    });
    // Without this return the draw below would be asked for the range 0 .. -1 and index an empty
    // array.
    if (count == 0) return;
    // The draw happens on this machine only, so it must not touch the shared dice.
    cArmyInstance* chosen = casters[MissileCosmeticRange(0, count - 1)];
    // A sourced spell that needs no directing is cast on the chosen army's own cell.
    caster = chosen->m_id;
    target = chosen->m_gridPos;
  } else {
    // The target is the cell beneath a fixed point of the screen, not the one beneath the mouse.
    ScreenToGrid(512, 384, &target.x, &target.y);
  }
  // Only the mode, spell and caster are kept. The target found above is dropped, since the press
  // will supply its own, and CanCastSpellAt is asked then rather than now.
  if (spell->SpellFlags & SpellFlag_Directed) {
    m_mode = INPUT_SPELL_TARGET;
    m_spellId = spellId;
    m_caster = caster;
    return;
  }
  if (spells->CanCastSpellAt(spellId, caster, target.Packed()) == 1)
    spells->CastSpell(spellId, caster, target.Packed());
}

// ---- Built-in keys ----

bool cGameInputHandler::RunBuiltInKey(int16_t key) {
  const bool multiplayer = cGameMode::Get().IsMultiplayer();
  // Tested before everything else, and reported as used even while the presses are still being
  // counted.
  if (key == kCheatToggleKey) {
    ToggleCheats();
    return true;
  }
  // Alt with a letter is used up whether or not cheats are on, so it cannot fall through to the
  // group keys or the switch. RunCheat relies on the gate here: it does not test the cheat level
  // or the game mode itself.
  if (key >= KEY_ALT + 'A' && key <= KEY_ALT + 'Z') {
    if (CheatLevel != 0 && !multiplayer) RunCheat(key);
    return true;
  }
  // Quick-spell slots: "6" is the first, "0" the fifth.
  if ((key >= '6' && key <= '9') || key == '0') {
    // '6' is 54, so (54 - 44) % 10 = 0; '9' is 57 and gives 3; '0' is 48 and gives 4.
    const int slot = (key - 44) % 10;
    cResourcesPanel::PressQuickSpell(slot);
    return true;
  }
  // The group keys come before the switch, so a key they claim does not reach the letters or
  // function keys below.
  if (RunGroupKey(key)) return true;
  switch (key) {
    case '+': ChangeSpeed(+1); return true;
    case '-': ChangeSpeed(-1); return true;
    case KEY_SPACE: TogglePause(); return true;
    case KEY_ESCAPE: cInGameMenu::Toggle(); return true;
    case 'T':
    case 't': cFunctionPanel::SelectFunction(0, false); return true;
    case 'B':
    case 'b': cFunctionPanel::SelectFunction(1, false); return true;
    case 'C':
    case 'c': cFunctionPanel::SelectFunction(2, false); return true;
    case 'Y':
    case 'y':
      cFunctionPanel::SelectFunction(3, false);
      cFunctionPanel::PromptSearchForAgents();
      return true;
    case 'R':
    case 'r': cCommandPanel::ToggleRepair(); return true;
    case 'P':
    case 'p': cCommandPanel::PromoteSelection(1); return true;
    case 'V':
    case 'v':
      if (cObjectivesMenu* screen = cObjectivesMenu::GetInstance()) screen->Show();
      return true;
    // As the command panel's demonstone button: an open screen opens again, showing the stones anew.
    case 'Z':
    case 'z':
      if (cDemonStoneMenu* screen = cDemonStoneMenu::GetInstance()) screen->OpenCentred();
      return true;
    case 'u': WriteUnitList(); return true;
    // Only mortal sides keep alliances to settle there.
    case 'L':
    case 'l':
      if (!cStatisticsManager::IsDemonSide(LocalSide())) cDiplomaticSettingsMenu::OpenIfClosed();
      return true;
    case KEY_TAB: ResetHeading(); return true;
    // Counting on from F1 this is F11, which lies beyond the F1 to F7 range handled at the end.
    case KEY_F1 + 10: JumpToPrevious(); return true;
    case KEY_F12: JumpToNext(); return true;
    case KEY_CTRL + 'N': {
      // The flag is flipped and written out at once, so the choice does not depend on a later save
      // of the settings.
      cGameSettings* settings = cGameSettings::GetInstance();
      settings->m_show_namebar = settings->m_show_namebar ? 0 : 1;
      settings->Save();
      return true;
    }
    case KEY_CTRL + 'L':
      if (!TutorialRunning() && !multiplayer) cLoadGameMenu::OpenDefault();
      return true;
    case KEY_CTRL + 'S':
      // The conversation test matters because OnKey lets this key through when a conversation is
      // shown without blocking input. The key counts as used even when saving is refused.
      if (!TutorialRunning() && !cConversationPanel::IsShown() && !multiplayer)
        if (cSaveGameMenu* screen = cSaveGameMenu::GetInstance()) screen->Open(-1, -1);
      return true;
    case KEY_CTRL + 'E':
      // Every machine of a network game keeps the whole game, so each may keep a copy.
      cPopupInfo::QuickSave();
      return true;
    default: break;
  }
  // F1 to F4 set the attitudes stand ground, aggressive, wait for command and retreat; F5 to F7
  // the combat modes melee and ranged, melee only and ranged only. Both only while an own army
  // leads the selection, and only on the local side's armies: another side's are not ours to order.
  if (key >= KEY_F1 && key < KEY_F1 + 7) {
    const cArmyInstance* first = FirstSelectedArmy();
    const int16_t side = LocalSide();
    // The key is still reported as used here, though no army changes.
    if (!first || first->m_side != side) return true;
    static const int32_t kAttitudes[4] = {ubsNORMAL, ubsAGRESSIVE, ubsMANUAL, ubsRETREAT};
    // Indexes 0 to 3 pick from kAttitudes; 4 to 6 become attack modes 0 to 2. F6 is index 5 and so
    // sets mode 1.
    const int index = key - KEY_F1;
    const bool attitude = index < 4;
    ForEachSelectedArmy([&](cArmyInstance* army) {
      if (army->m_side != side) return;
      if (attitude)
        army->m_unitAI.m_attitude = kAttitudes[index];
      else
        army->m_attackMode = index - 4;
    });
    // Each of the two settings has its own button on the command panel, and only the one that
    // changed is redrawn.
    if (attitude)
      cCommandPanel::RefreshAttackModeButton();
    else
      cCommandPanel::RefreshCombatModeButton();
    return true;
  }
  // F8 to F10 and every other unclaimed key end here, and OnKey then returns 0.
  return false;
}

void cGameInputHandler::ChangeSpeed(int step) {
  if (NetworkSession()) {
    Notify("[GAMESPEEDMSG_MP]");
    return;
  }
  cGameTimer* timer = cGameTimer::GetInstance();
  const int32_t speed = timer->m_speed;
  // At a limit nothing happens at all: pressing plus at speed 6 shows no message and saves
  // nothing.
  if ((step > 0 && speed >= kSpeedMax) || (step < 0 && speed <= kSpeedMin)) return;
  int32_t next = speed + step;
  // The clamp matters when the timer already holds a speed outside the limits: from 9, a step down
  // gives 8, which is pulled to 6.
  if (next > kSpeedMax) next = kSpeedMax;
  if (next < kSpeedMin) next = kSpeedMin;
  // The running timer and the stored setting take the same value, so both must change together.
  timer->SetSpeed(next);
  cGameSettings* settings = cGameSettings::GetInstance();
  settings->SetGameSpeed(next);
  settings->Save();
  // The tag carries the number; its translation is plain text, never a format.
  char tag[32];
  std::snprintf(tag, sizeof(tag), "[GAMESPEEDMSG%d]", static_cast<int>(next));
  Notify(tag);
}

// A network session gets a message instead of a pause, and during the victory scene the key does
// nothing.
void cGameInputHandler::TogglePause() {
  if (NetworkSession()) {
    Notify("[PAUSEGAMEMSG_MP]");
    return;
  }
  if (!cVictorySceneManager::IsSceneRunning()) cPauseMenu::Toggle(true);
}

// ---- Unit list ----

void cGameInputHandler::WriteUnitList() {
  cLogger log("ListUnit.txt", 0, 3, true);
  const cGameScenarioData* game = cGameScenarioData::GetInstance();
  // A game without this type gives -1, which the loop tests before comparing so that no unit is
  // marked by mistake.
  const int16_t ambassador = cActiveObjectManager::GetInstance()->GetTypeId("ambassador");
  // Covers sides 0 to 7; number 8, which NextSide also steps through, is not listed.
  for (int16_t side = 0; side < 8; ++side) {
    if (!game->GetGameSide(side)) continue;
    log.Log("*** Listing ALL army units for Side %d ***", side);
    // Counted afresh for each side, so a side that exists but has no units still logs a total of
    // 0.
    int count = 0;
    cListIterator it;
    it.Init(cListManager::LIST_SIDE, 1, side);
    for (const cMapObjectActiveInstance* o = it.First(); o; o = it.Next()) {
      ++count;
      if (ambassador != -1 && o->m_typeId == ambassador)
        log.Log("Unit id %d from Side %d ***Ambassador***", static_cast<int>(o->m_id), side);
      else
        log.Log("Unit id %d from Side %d", static_cast<int>(o->m_id), side);
    }
    log.Log("Total Unit Count %d", count);
  }
}

// ---- Cheats ----

void cGameInputHandler::ToggleCheats() {
  if (cGameMode::Get().IsMultiplayer()) {
    // A cheat left on from a single-player game is still turned off.
    if (CheatLevel != 0) s_cheatPresses = CheatLevel = 0;
    return;
  }
  // Turning cheats off takes one press, turning them on takes kCheatTogglePresses. Clearing the
  // count with the level means the full number is needed again.
  if (CheatLevel != 0) {
    s_cheatPresses = CheatLevel = 0;
    return;
  }
  if (++s_cheatPresses >= kCheatTogglePresses) {
    s_cheatPresses = 0;
    CheatLevel = kCheatsOn;
  }
}

void cGameInputHandler::RunCheat(int16_t key) {
  const int16_t side = LocalSide();
  // May be null when the local side is not in the game; the resource cheat tests it, and the other
  // cases do not use it.
  cGameSide* own = cGameScenarioData::GetInstance()->GetGameSide(side);
  switch (key - KEY_ALT) {
    case 'R':
      if (!own) return;
      // The mortal race is given gold and food, any other race stone and blood; reputation goes to
      // both.
      if (own->m_race == cSide::kMortal) {
        own->m_resources.Add(cResourceAmounts::GOLD, 100.0f);
        own->m_resources.Add(cResourceAmounts::FOOD, 100.0f);
      } else {
        own->m_resources.Add(cResourceAmounts::STONE, 100.0f);
        own->m_resources.Add(cResourceAmounts::BLOOD, 100.0f);
      }
      own->m_resources.Add(cResourceAmounts::REPUTATION, 100.0f);
      return;
    case 'A': {
      cGameScenarioData* game = cGameScenarioData::GetInstance();
      game->m_alliedVisionShared = game->m_alliedVisionShared ? 0 : 1;
      // The editor's scenario data, when present, holds its own copy of the flag and is kept equal
      // to the game's.
      if (cEditorScenarioData::HasInstance())
        cEditorScenarioData::GetInstance()->m_alliedVisionShared = game->m_alliedVisionShared;
      // The fog is brought up to date first, so the two object passes that follow work from the
      // new visibility.
      GlobalVisibilityMap::RefreshAllSectors();
      cActiveObjectInstanceManager::GetInstance()->UpdateVisibilityAll();
      cFeatureInstanceManager::GetInstance()->UpdateVisibilityAll();
      return;
    }
    case 'V':
      // The host announces the victory to every machine; a client only takes it for itself.
      if (!VictoryMessages::SendVictory(side, nullptr, nullptr)) cVictoryConditions::DoVictory(-1, nullptr);
      return;
    case 'L': cVictoryConditions::DoDefeat(-1, nullptr); return;
    case 'M':
      cNotificationPanel::AddMessage("Test Message", "And a second one!");
      cNotificationPanel::AddMessage("And a third one!", "What? The fourth one");
      return;
    case 'O': {
      GridPos cell;
      ScreenToGrid(m_mouseX, m_mouseY, &cell.x, &cell.y);
      cNotificationPanel::AddMessageAtCell("", cell);
      return;
    }
    case 'N':
    case 'D': cDemonstoneManager::GetInstance()->AddEssence(side, kCheatEssence); return;
    case 'P':
      // Only the first selected army is switched, however many are selected.
      if (cArmyInstance* army = FirstSelectedArmy()) army->m_invincible = army->m_invincible ? 0 : 1;
      return;
    case 'U': cListManager::SetAllowsSelectionChanges(cListManager::AllowsSelectionChanges() ? 0 : 1); return;
    case 'J': {
      cListIterator it;
      it.Init(cListManager::LIST_ALL, 1, -1);
      // Objects are marked for removal instead of being deleted here, which leaves the list intact
      // while the iterator walks it. The local side and neutral are spared.
      for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next())
        if (o->m_side != side && o->m_side != cScenarioData::kNeutralSide) o->m_remove = 1;
      return;
    }
    default: return;
  }
}
