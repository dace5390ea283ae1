// A player of the network game tests (NetworkGame.h), in a process of its own: the test binary
// started again on the one case that plays, which carries out the test's orders one by one on
// the whole game and answers each. Both the sanitized tests and the release tree's plays hold it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "Engine/ar3d/Actor.h"
#include "Framework/Core/cVorlMenu.h"
#include "Framework/Widgets/cListBox.h"
#include "Game/AI/SideManager.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cAttackOrder.h"
#include "Game/Armies/cOrder.h"
#include "Game/FrontEnd/SideRow.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/FrontEnd/cMultiplayerEnumGames.h"
#include "Game/FrontEnd/cMultiplayerGameName.h"
#include "Game/FrontEnd/cMultiplayerIPAddress.h"
#include "Game/FrontEnd/cMultiplayerProtocol.h"
#include "Game/FrontEnd/cSideSelection.h"
#include "Game/FrontEnd/cYesNoMenu.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cMapObject.h"
#include "Game/HudCommand/cFunctionPanel.h"
#include "Game/HudCommand/cProductionSubPanel.h"
#include "Game/InGame/cVictoryDefeatClickMeMenu.h"
#include "Game/InGame/cVictoryDefeatMenu.h"
#include "Game/InGame/cDiplomacyMenu.h"
#include "Game/Diplomacy/cDiplomaticActionManager.h"
#include "Game/InGame/cMultiplayerChat.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Input/cSelectionManager.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetworkGame.h"
#include "Game/Multiplayer/SendToAll.h"
#include "Game/Multiplayer/SeparatePrograms.h"
#include "Game/Multiplayer/cDirectPlayPeer.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/Objects/GameStateChecksum.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/VQRMain/ORVMain.h"
#include "Game/WholeGame/GameDriver.h"
#include "Platform/win32/LittleEndian.h"
#include "Platform/win32/Win32Input.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

using namespace netgame;

// How long a player waits for another program's answer, counted in the frames (or, in a drain,
// the session's turns) in which something came from the others: a program that a busy computer
// keeps from its core sends nothing and so uses up none of it, while peers that go on talking
// without the awaited answer (each says it is there at least once a second of its own running)
// use it up. The scenario's travel and the level's load exchange far more than a lobby's answer.
constexpr int kHeardFrames = 600;
constexpr int kHeardFramesToStart = 6000;
// A message id of the game's range that no part of the game sends: the drain's marker.
constexpr int16_t kMarker = 499;

// --- The player, in its own process -----------------------------------------------------------

int g_markers = 0;
// The markers by their sender's id: a drain that waits in vain says whose marker it lacks.
std::map<uint32_t, int> g_markersFrom;

// What arrives while a drain pumps the session: the markers are counted, the rest goes where the
// game sends it.
void DrainDispatch(uint32_t sender, const uint8_t* message, uint16_t size) {
  if (size >= 2 && le_i16(message) == kMarker) {
    ++g_markers;
    ++g_markersFrom[sender];
    return;
  }
  DispatchNetMessage(sender, message, size);
}

class NetworkPlayer {
public:
  bool Do(const Order& order, uint32_t* value) {
    // An order that runs frames of its own (a click, a drain) is traced as a whole.
    if (order.op != kTraceLine && cGameMode::Get().IsRunningGame()) NoteArmies();
    switch (order.op) {
      case kHost: return Host(order.a, value);
      case kJoin: return Join(static_cast<uint16_t>(order.a), order.b, value);
      case kStart: return StartGame(value);
      case kRun:
        *value = static_cast<uint32_t>(order.a);
        for (int frame = 0; frame < order.a; ++frame) {
          if (!game_.RunFrames(1)) return Fail(game_.Error());
          NoteStrikers();
          NoteArmies();
        }
        return true;
      case kDrain: return Drain(value);
      case kChecksum: return Fingerprint(value);
      case kChat: return Chat();
      case kChatSeen: *value = Greetings(); return true;
      case kMove: return Move(value);
      case kCellOf: *value = CellOf(order.a); return true;
      case kRecruit: return Recruit(std::max(order.a, 1), value);
      case kArmies: *value = LiveOf<cArmyInstance>(order.a); return true;
      case kHighestId:
        *value = static_cast<uint32_t>(cActiveObjectInstanceManager::GetInstance()->m_highestId);
        return true;
      case kObjectSum: *value = SharedObjectChecksum(order.a); return true;
      case kObjectIs: *value = ObjectIs(order.a); return true;
      case kDumpLine: *value = DumpLine(order.a, order.b); return true;
      case kTraceLine: *value = TraceLine(order.a, order.b); return true;
      case kWalkTo: return WalkTo(GridPos(int16_t(order.a >> 16), int16_t(order.a & 0xFFFF)), order.b, value);
      case kAttack: return AttackWith(order.a, order.b, value);
      case kShows: *value = Shows(order.a); return true;
      case kClock: *value = static_cast<uint32_t>(cGameTimer::GameTime()); return true;
      case kOnMap: *value = static_cast<uint32_t>(OwnArmiesOnMap().size()); return true;
      case kOwnArmy: {
        const std::vector<cArmyInstance*> armies = OwnArmiesOnMap();
        if (order.b < 0 || size_t(order.b) >= armies.size()) return Fail("no army " + std::to_string(order.b));
        *value = static_cast<uint32_t>(armies[size_t(order.b)]->m_id);
        return true;
      }
      case kBuildingOf: *value = BuildingOf(order.a); return true;
      case kLife: *value = LifeOf(order.a); return true;
      case kNotice: *value = Notice(); return true;
      case kStatistics: return Statistics(value);
      case kPlace: return Place(value);
      case kBuildings: *value = LiveOf<cBuildingInstance>(order.a); return true;
      case kStation: return Station(order.a, order.b, value);
      case kOffer: return Offer(order.a, value);
      case kAnswer: return Answer(order.a != 0, value);
      case kAllied: {
        const cGameSide* side = cGameScenarioData::SideInGame(static_cast<int16_t>(order.a));
        *value = side && side->IsAlliedWith(static_cast<int16_t>(order.b)) ? 1u : 0u;
        return true;
      }
      case kTraffic: {
        const DP8Machine& line = cNetContext::GetCurrent()->Machine();
        *value = static_cast<uint32_t>(order.a == 0 ? line.bytesSent : line.bytesReceived);
        return true;
      }
      case kComputer: {
        const cGameSide* side = cGameScenarioData::SideInGame(static_cast<int16_t>(order.a));
        *value =
            (side && side->m_controller == cSide::kComputer ? 1u : 0u) + (SideManager::IsAIPlayer(order.a) ? 2u : 0u);
        return true;
      }
      case kFought: {
        const cMapObjectActiveInstance* o = cActiveObjectInstanceManager::GetInstance()->GetObject(order.a);
        *value = (struck_.count(order.a) != 0 ? 1u : 0u) + (o && o->m_alive ? 2u : 0u);
        return true;
      }
    }
    return Fail("unknown order " + std::to_string(order.op));
  }
  void NoteStrikers() {
    const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
    for (InstanceId id = 0; id <= table->m_highestId; ++id)
      if (const cMapObjectActiveInstance* o = table->GetObject(id); o && o->m_lastAttackTime >= 0)
        struck_.insert(static_cast<int32_t>(id));
  }
  // Each army's walk as this machine ran it: where it stood, its action, how much path it had left
  // and its order, noted with the game time whenever that changed, the last changes kept; a desync report
  // then finds the moment the machines' accounts of an army first parted.
  void NoteArmies() {
    const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
    const int32_t now = cGameTimer::GameTime();
    for (InstanceId id = 0; id <= table->m_highestId; ++id) {
      const auto* army = dynamic_cast<const cArmyInstance*>(table->GetObject(id));
      if (!army) continue;
      const cOrder* order = army->m_orders.Front();
      const std::string state = "cell (" + std::to_string(army->m_gridPos.x) + "," + std::to_string(army->m_gridPos.y) +
                                ") action " + std::to_string(army->m_action.action) + ", " +
                                std::to_string(army->m_path.GetCount()) + " waypoints left, order " +
                                (order ? std::to_string(order->m_type) : std::string("none")) +
                                (army->m_alive ? "" : ", dead");
      std::deque<std::pair<int32_t, std::string>>& walk = walks_[static_cast<int32_t>(id)];
      if (!walk.empty() && walk.back().second == state) continue;
      walk.emplace_back(now, state);
      if (walk.size() > kWalkKept) walk.pop_front();
    }
  }
  // The network log's lines, with the game time each was written at.
  void NoteLogLine(const char* line) {
    log_.emplace_back(cGameMode::Get().IsRunningGame() ? cGameTimer::GameTime() : -1, line);
    if (log_.size() > kLogKept) log_.pop_front();
  }
  const std::string& Error() const { return error_; }
  // What the last order answers in words beside its number.
  const std::string& Text() const { return text_; }

private:
  bool Fail(const std::string& why) {
    error_ = why;
    return false;
  }
  // The name box of a screen emptied and typed into, as a player replaces what it holds.
  bool TypeInto(cVorlMenu* screen, const char* widget, const std::string& text) {
    if (!game_.ClickWidget(screen, widget)) return Fail(game_.Error());
    for (int i = 0; i < 64; ++i) game_.Key(VK_BACK);
    game_.Type(text);
    return game_.RunFrames(2) || Fail(game_.Error());
  }
  // What this machine has heard from the others so far.
  static uint64_t Heard() { return cNetContext::GetCurrent()->Machine().bytesReceived; }
  // Frames until the condition holds, for at most `limit` frames in which something came from
  // the other programs: what they do keeps their pace, not this program's (an optimised build
  // runs thousands of frames while another program answers once).
  template <class Condition>
  bool RunUntilHeard(Condition condition, int limit = kHeardFrames) {
    uint64_t heard = Heard();
    for (int exchanged = 0; !condition();) {
      if (exchanged >= limit || !game_.RunFrames(1)) return condition();
      if (Heard() != heard) {
        heard = Heard();
        ++exchanged;
      }
    }
    return true;
  }
  bool Click(cVorlMenu* screen, const char* widget, int frames = 2) {
    return (game_.ClickWidget(screen, widget) && game_.RunFrames(frames)) || Fail(game_.Error());
  }
  // Main menu, multiplayer, the player's name and the internet connection.
  bool OpenProtocol(const char* name) {
    if (!game_.Start()) return Fail(game_.Error());
    // Sockets on the loopback interface only: the test's game is nobody else's.
    DP8Machine& machine = cNetContext::GetCurrent()->Machine();
    machine.loopbackOnly = true;
    machine.log = [](void* player, const char* line) { static_cast<NetworkPlayer*>(player)->NoteLogLine(line); };
    machine.logContext = this;
    // The longest silence a session allows: a machine loading the level under the sanitizers
    // on a busy computer answers nobody for many seconds.
    machine.peerTimeoutMs = 30000;
    if (!Click(cMainMenu::GetInstance(), "butt_multiplayer")) return false;
    cMultiplayerProtocol* protocol = cMultiplayerProtocol::GetInstance();
    if (!protocol->m_Open) return Fail("no protocol screen after the multiplayer button");
    if (!TypeInto(protocol, "name_box", name)) return false;
    if (std::string(protocol->m_Name) != name) return Fail(std::string("the name box holds ") + protocol->m_Name);
    return Click(protocol, "radio_tcpipinternet");
  }
  // The lobby row at the position taken by this player and marked ready.
  bool TakeRow(int position) {
    cSideSelection* sides = cSideSelection::GetInstance();
    if (!RunUntilHeard([sides, position] { return sides->m_Open && sides->m_Order[position] >= 0; }))
      return Fail("no side selection with a row at position " + std::to_string(position));
    auto row = [sides, position]() -> const SideRow& { return sides->m_Rows[sides->m_Order[position]]; };
    const std::string drop = "drop_side" + std::to_string(position);
    if (!game_.ChooseInDropList(sides, drop.c_str(), 0)) return Fail(game_.Error());
    if (!RunUntilHeard(
            [&] { return row().controller == SideRow::kHuman && row().playerIndex == sides->m_LocalPlayer; }))
      return Fail("the row at position " + std::to_string(position) + " never became this player's");
    const std::string ready = "check_ready" + std::to_string(position);
    if (!Click(sides, ready.c_str())) return false;
    if (!RunUntilHeard([&] { return row().ready != 0; }))
      return Fail("the row at position " + std::to_string(position) + " never showed ready");
    return true;
  }

  bool Host(int victory, uint32_t* port) {
    // Any free port: several tests may host at once.
    cNetContext::GetCurrent()->SetPort(0);
    if (!OpenProtocol("Hal") || !Click(cMultiplayerProtocol::GetInstance(), "butt_create")) return false;
    cMultiplayerGameName* name = cMultiplayerGameName::GetInstance();
    if (!name->m_Open) return Fail("no game name screen after create");
    if (!TypeInto(name, "name_box", "Three Roads")) return false;
    // Two to eight players: four is the third entry.
    if (!game_.ChooseInDropList(name, "drop_maxplayers", 2) || !Click(name, "butt_continue") ||
        !game_.ChooseMap("Crossroads", victory))
      return Fail(game_.Error());
    if (!TakeRow(0)) return false;
    *port = cNetContext::GetCurrent()->Machine().listenPort;
    return *port != 0 || Fail("the host listens on no port");
  }

  bool Join(uint16_t port, int position, uint32_t* joined) {
    cNetContext::GetCurrent()->SetPort(port);
    if (!OpenProtocol(position == 1 ? "Ann" : "Bob") || !Click(cMultiplayerProtocol::GetInstance(), "butt_join"))
      return false;
    cMultiplayerIPAddress* address = cMultiplayerIPAddress::GetInstance();
    if (!address->m_Open) return Fail("no address screen after join");
    if (!TypeInto(address, "name_box", "127.0.0.1") || !Click(address, "butt_continue")) return false;
    cMultiplayerEnumGames* search = cMultiplayerEnumGames::GetInstance();
    if (!search->m_Open) return Fail("no game search after the address");
    if (!RunUntilHeard([] { return cMultiplayerEnumGames::s_GameCount > 0; })) return Fail("the search found no game");
    // Joining waits for the host's admission within the button's frame.
    if (!Click(search, "butt_continue")) return false;
    if (!TakeRow(position)) return false;
    *joined = 1;
    return true;
  }

  bool StartGame(uint32_t* side) {
    cSideSelection* sides = cSideSelection::GetInstance();
    if (sides->m_Host) {
      auto allReady = [sides] {
        int ready = 0;
        for (const SideRow& row : sides->m_Rows) ready += row.controller == SideRow::kHuman && row.ready;
        return ready == kPlayers;
      };
      if (!RunUntilHeard(allReady)) return Fail("the players never were all ready");
      if (!Click(sides, "butt_start", 1)) return false;
    }
    // The scenario travels and every machine waits for the others at the start barrier (a loaded
    // computer loads the level slowly under the sanitizers).
    if (!RunUntilHeard([this] { return cGameMode::Get().IsRunningGame() && game_.App()->m_levelActive; },
                       kHeardFramesToStart))
      return Fail("the level did not start");
    *side = static_cast<uint32_t>(cGameMode::Get().GetLocalSide());
    return true;
  }

  // A marker to every other machine, which travels behind all this machine sent before; the
  // session is pumped until the markers of the others have come.
  // The state as the next frame takes it up. The drain may have brought an effect (a spell's,
  // an aura's) after the last frame, and the statistics it changes follow from it only in each
  // object's next update: machines that got it in the drain and one that got it in a frame
  // would differ in what no frame has yet seen.
  static bool Fingerprint(uint32_t* value) {
    const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
    for (InstanceId id = 0; id <= table->m_highestId; ++id)
      if (cMapObjectActiveInstance* object = table->GetObject(id)) object->RecomputeStats();
    *value = SharedStateChecksum();
    return true;
  }

  bool Drain(uint32_t* count) {
    cMultiplayerManager* session = cMultiplayerManager::GetInstance();
    // A player that left the session sends no marker.
    const int awaited = g_markers + session->GetTableCount() - 1;
    if (session->Send(cMultiplayerManager::TARGET_ALL, kMarker, nullptr, 0, &DrainDispatch, true, true, false) != 0)
      return Fail("the marker was not sent");
    uint64_t heard = Heard();
    for (int exchanged = 0; g_markers < awaited;) {
      if (exchanged >= kHeardFrames) {
        std::string from;
        for (const auto& [sender, count] : g_markersFrom)
          from += " " + std::to_string(sender) + ":" + std::to_string(count);
        return Fail("the markers of the others never came (" + std::to_string(g_markers) + " of " +
                    std::to_string(awaited) + "; by sender" + from + ")");
      }
      session->Update(&DrainDispatch, false);
      if (Heard() != heard) {
        heard = Heard();
        ++exchanged;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    *count = static_cast<uint32_t>(g_markers);
    return true;
  }

  bool Chat() {
    const std::string name = cMultiplayerManager::GetInstance()->GetPlayerName().GetText();
    game_.Key(VK_RETURN);
    if (!game_.RunFrames(1)) return Fail(game_.Error());
    game_.Type("Greetings from " + name);
    game_.Key(VK_RETURN);
    return game_.RunFrames(2) || Fail(game_.Error());
  }
  static uint32_t Greetings() {
    if (!cMultiplayerChat::HasInstance()) return 0;
    const cMultiplayerChat* chat = cMultiplayerChat::GetInstance();
    uint32_t count = 0;
    for (int i = 0; i < chat->m_LineCount; ++i) count += chat->m_Text[i].find("Greetings from ") != std::string::npos;
    return count;
  }

  // The local side's armies on the map, in the side list's order.
  static std::vector<cArmyInstance*> OwnArmiesOnMap() {
    std::vector<cArmyInstance*> armies;
    cListIterator it;
    it.Init(cListManager::LIST_SIDE, 1, cGameMode::Get().GetLocalSide());
    for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next())
      if (o->m_alive && o->m_gridPos.x >= 0) armies.push_back(static_cast<cArmyInstance*>(o));
    return armies;
  }
  // An army of the local side on the map (the first, or the one at the place given) clicked in
  // view. A click may meet another army standing in front of this one, or miss one that stepped
  // away in the frames before it: as a player would, it clicks again, a little higher on the
  // army's figure every other time, and then at other heights of it.
  bool SelectArmy(cArmyInstance** selected, int which = 0) {
    // A figure standing behind a building gives the click to the building (an army on its way
    // out of the town); as a player would, the later tries draw a small box round the figure,
    // which takes armies only.
    int tries = 0;
    for (const int higher : {0, 10, 0, 10, 5, 15, -4, 20}) {
      const std::vector<cArmyInstance*> armies = OwnArmiesOnMap();
      if (which < 0 || size_t(which) >= armies.size())
        return Fail("the local side has no army " + std::to_string(which) + " on the map");
      cArmyInstance* army = armies[size_t(which)];
      cGameInputHandler::GetInstance()->LookAtExact(army->m_position);
      if (!game_.RunFrames(3)) return Fail(game_.Error());
      int x = 0, y = 0;
      if (!GameDriver::PointOver(army, &x, &y)) return Fail("the army is not in view");
      if (++tries <= 4) {
        game_.Click(x, y - higher);
      } else {
        if (!game_.Drag(x - 14, y - 14 - higher, x + 14, y + 14)) return Fail(game_.Error());
      }
      if (!game_.RunFrames(2)) return Fail(game_.Error());
      if (army->m_selected) {
        *selected = army;
        return true;
      }
    }
    // What stood in the way, for the failure to say.
    const std::vector<cArmyInstance*> armies = OwnArmiesOnMap();
    const cArmyInstance* army = size_t(which) < armies.size() ? armies[size_t(which)] : nullptr;
    const cMapObjectActiveInstance* chosen = cSelectionManager::GetSelectedObject();
    const cVorlMenu* top = cVorlMenu::Top();
    std::string why = "four clicks and four boxes did not select the army";
    if (army)
      why += " " + std::to_string(army->m_id) + " at (" + std::to_string(army->m_gridPos.x) + ", " +
             std::to_string(army->m_gridPos.y) + "), garrison " + std::to_string(army->m_garrisonBuildingId) +
             ", invisible " + std::to_string(army->m_status.m_invisible);
    why += "; selected " +
           (chosen ? std::to_string(chosen->m_id) + " of type " + std::to_string(chosen->m_typeId) : "nothing") +
           "; selection changes " + (cSelectionManager::AllowsChanges() ? "allowed" : "refused") + "; top screen " +
           (top != nullptr ? typeid(*top).name() : "none");
    return Fail(why);
  }
  // The army clicked in view, then a right click on a free cell in view a few cells away.
  bool Move(uint32_t* id) {
    cArmyInstance* army = nullptr;
    if (!SelectArmy(&army)) return false;
    int x = 0, y = 0;
    const cMapSystem* map = cMapSystem::GetInstance();
    for (int16_t d = 4; d < 10; ++d)
      for (const GridPos step : {GridPos(1, 0), GridPos(0, 1), GridPos(-1, 0), GridPos(0, -1)}) {
        const GridPos cell(static_cast<int16_t>(army->m_gridPos.x + step.x * d),
                           static_cast<int16_t>(army->m_gridPos.y + step.y * d));
        const cMapGrid* grid = map->GetGrid(cell);
        if (!grid || !grid->IsFree() || !GameDriver::PointOverCell(cell, &x, &y)) continue;
        game_.RightClick(x, y);
        *id = static_cast<uint32_t>(army->m_id);
        return game_.RunFrames(2) || Fail(game_.Error());
      }
    return Fail("no free cell in view near the army");
  }
  // The army clicked, the view taken to a far cell and a right click on it there.
  bool WalkTo(GridPos cell, int which, uint32_t* id) {
    cArmyInstance* army = nullptr;
    if (!SelectArmy(&army, which)) return false;
    const cMapGrid* grid = cMapSystem::GetInstance()->GetGrid(cell);
    if (!grid) return Fail("the cell is off the map");
    const float at[3] = {cell.x * 60.0f + 30.0f, cell.y * 60.0f + 30.0f, static_cast<float>(grid->m_height)};
    cGameInputHandler::GetInstance()->LookAtExact(at);
    int x = 0, y = 0;
    if (!game_.RunFrames(3) || !GameDriver::PointOverCell(cell, &x, &y)) return Fail("the cell is not in view");
    game_.RightClick(x, y);
    *id = static_cast<uint32_t>(army->m_id);
    return game_.RunFrames(2) || Fail(game_.Error());
  }
  // The army clicked, then a right click on the enemy as this machine shows it: the pick passes
  // over what the fog hides, so the enemy must stand where this side sees it.
  static bool NoClick(uint32_t* target) {
    *target = kNoObject;
    return true;
  }
  bool AttackWith(int32_t enemyId, int which, uint32_t* target) {
    cArmyInstance* selected = nullptr;
    if (!SelectArmy(&selected, which)) return false;
    // Both are looked up anew after frames run: either may fall and leave the table meanwhile.
    const int32_t armyId = static_cast<int32_t>(selected->m_id);
    const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
    const auto attack = [&]() -> const cAttackOrder* {
      const auto* army = dynamic_cast<const cArmyInstance*>(table->GetObject(armyId));
      return army ? dynamic_cast<const cAttackOrder*>(army->m_orders.Front()) : nullptr;
    };
    // The order may take a few frames to stand in the queue, and a figure that stepped behind
    // another takes a second right click, as a player gives it.
    // An enemy that fell, or went out of this machine's sight, while the frames ran takes no click,
    // as a player's eye finds nothing there: the player tries again the next minute.
    // Each object's side as the player clicked: a building the attack takes meanwhile is a foe's.
    std::map<int32_t, int16_t> sidesAtClick;
    for (int tries = 0; tries < 4 && !attack(); ++tries) {
      const cMapObjectActiveInstance* enemy = table->GetObject(enemyId);
      if (!enemy || !enemy->m_alive) return NoClick(target);
      cGameInputHandler::GetInstance()->LookAtExact(enemy->m_position);
      int x = 0, y = 0;
      if (!game_.RunFrames(3)) return Fail(game_.Error());
      enemy = table->GetObject(enemyId);
      if (!enemy || !enemy->m_alive || !GameDriver::PointOver(enemy, &x, &y)) return NoClick(target);
      sidesAtClick.clear();
      for (int32_t id = 0; id <= table->m_highestId; ++id)
        if (const cMapObjectActiveInstance* object = table->GetObject(id)) sidesAtClick[id] = object->m_side;
      game_.RightClick(x, y);
      for (int frame = 0; frame < 10 && !attack(); ++frame)
        if (!game_.RunFrames(1)) return Fail(game_.Error());
    }
    const cAttackOrder* order = attack();
    if (!order) {
      const auto* army = dynamic_cast<const cArmyInstance*>(table->GetObject(armyId));
      // A building of the player's own standing in front of the enemy took the click, as it would
      // a player's, and the army goes in: the player tries again the next minute.
      if (army && army->m_orders.Front() && army->m_orders.Front()->m_type == ORDER_GARRISON) return NoClick(target);
      return Fail("the right click on the enemy gave no attack but order " +
                  std::to_string(army && army->m_orders.Front() ? army->m_orders.Front()->m_type : -1));
    }
    // Another foe standing in front of it (a defender, a creature, the other player's army) may
    // take the click, as it would a player's: the attack is the player's all the same, and the
    // campaign clicks on the target again the next minute. Never a friend.
    const int32_t struck = static_cast<int32_t>(order->GetTargetId());
    const int16_t own = cGameMode::Get().GetLocalSide();
    // An attack that stood in the queue before any click is judged by the sides as they are.
    if (sidesAtClick.empty())
      if (const cMapObjectActiveInstance* object = table->GetObject(struck)) sidesAtClick[struck] = object->m_side;
    const auto side = sidesAtClick.find(struck);
    if (struck != enemyId && (side == sidesAtClick.end() || side->second == own ||
                              cGameScenarioData::GetInstance()->AreAllied(own, side->second)))
      return Fail("the right click on enemy " + std::to_string(enemyId) + " sent the army against object " +
                  std::to_string(order->GetTargetId()) + ", a friend");
    *target = static_cast<uint32_t>(order->GetTargetId());
    return true;
  }
  // The command panel's first member (the armies) and the first button of its page, at their
  // places on the 1024 x 768 screen, clicked as many times as armies are wanted.
  bool Recruit(int count, uint32_t* queued) {
    cBuildingInstance* town = game_.StartBuilding();
    if (!town) return Fail("the local side has no start building");
    cGameInputHandler::GetInstance()->LookAtExact(town->m_position);
    int x = 0, y = 0;
    if (!game_.RunFrames(3) || !GameDriver::PointOver(town, &x, &y)) return Fail("the start building is not in view");
    game_.Click(x, y);
    if (!game_.RunFrames(2) || !town->m_selected) return Fail("the click did not select the start building");
    constexpr int kPanelX = 816, kPanelY = 547, kPageX = 888, kPageY = 67;
    game_.Click(kPanelX + 33 + 21, kPanelY + 46 + 21);
    if (!game_.RunFrames(2)) return Fail(game_.Error());
    const cProductionSubPanel* page = cFunctionPanel::GetActivePage();
    if (!page || page->m_itemCount < 1) return Fail("no armies page");
    for (int i = 0; i < count; ++i) {
      game_.Click(kPageX + page->Button(0)->X() + 26, kPageY + page->Button(0)->Y() + 26);
      if (!game_.RunFrames(2)) return Fail(game_.Error());
    }
    *queued = static_cast<uint32_t>(town->m_production.GetItemCount());
    return *queued > 0 || Fail("nothing was queued");
  }
  // The start building clicked in view, then its buildings member on the command panel (its
  // second place) and the first button of the page that is enabled; the ghost is moved over the
  // cells near the building until one takes it, and set down there with a click.
  bool Place(uint32_t* type) {
    cBuildingInstance* town = game_.StartBuilding();
    if (!town) return Fail("the local side has no start building");
    cGameInputHandler* input = cGameInputHandler::GetInstance();
    input->LookAtExact(town->m_position);
    int x = 0, y = 0;
    if (!game_.RunFrames(3) || !GameDriver::PointOver(town, &x, &y)) return Fail("the start building is not in view");
    game_.Click(x, y);
    if (!game_.RunFrames(2) || !town->m_selected) return Fail("the click did not select the start building");
    constexpr int kPanelX = 816, kPanelY = 547, kPageX = 888, kPageY = 67;
    game_.Click(kPanelX + 33 + 54 + 21, kPanelY + 46 + 21);
    if (!game_.RunFrames(2)) return Fail(game_.Error());
    const cProductionSubPanel* page = cFunctionPanel::GetActivePage();
    if (!page || page->m_page != 1)
      return Fail("the buildings member opened no buildings page (its member " +
                  std::string(cFunctionPanel::GetInstance()->GetMember(1)->m_visible ? "shows" : "is hidden") + ", " +
                  std::to_string(town->m_productionOptionCount[town->GetRace() == 0 ? 0 : 1][1]) +
                  " building options)");
    int chosen = -1;
    for (int i = 0; i < page->m_itemCount && chosen < 0; ++i)
      if (page->Button(i)->m_enabled) chosen = i;
    // The usual reason: the stock does not pay for any (a side starts with less than a building costs).
    if (chosen < 0)
      return Fail("none of the " + std::to_string(page->m_itemCount) + " building options is offered; the stock holds" +
                  Amounts(game_.LocalSide()->m_resources) + ", the first costs" + Amounts(page->GetItem(0)->cost));
    game_.Click(kPageX + page->Button(chosen)->X() + 26, kPageY + page->Button(chosen)->Y() + 26);
    if (!game_.RunFrames(2)) return Fail(game_.Error());
    if (!input->m_placement.m_active) return Fail("the building option started no placement");
    const cMapObject* placed = cActiveObjectManager::GetInstance()->GetTypeAt(input->m_placement.m_typeIndex);
    for (int16_t d = 5; d < 14; ++d)
      for (const GridPos step : {GridPos(1, 1), GridPos(-1, 1), GridPos(1, -1), GridPos(-1, -1), GridPos(0, 1),
                                 GridPos(1, 0), GridPos(0, -1), GridPos(-1, 0)}) {
        const GridPos cell(static_cast<int16_t>(town->m_gridPos.x + step.x * d),
                           static_cast<int16_t>(town->m_gridPos.y + step.y * d));
        if (!GameDriver::PointOverCell(cell, &x, &y)) continue;
        game_.MoveMouse(x, y);
        if (!game_.RunFrames(2)) return Fail(game_.Error());
        if (input->m_placement.m_cellX < 0 ||
            !input->CanPlaceAt(input->m_placement.m_cellX, input->m_placement.m_cellY))
          continue;
        game_.Click(x, y);
        if (!game_.RunFrames(2)) return Fail(game_.Error());
        if (input->m_placement.m_active) return Fail("the click did not set the building down");
        *type = placed ? static_cast<uint32_t>(placed->m_id) : 0u;
        return true;
      }
    return Fail("no cell near the start building takes the building");
  }
  // The count an ambassador's entering sets, sent to the others as the site's garrison sends it.
  bool Station(int32_t siteId, int32_t count, uint32_t* kept) {
    cBuildingInstance* site = DiplomaticSite(siteId);
    const int16_t side = cGameMode::Get().GetLocalSide();
    if (!site || side < 0 || side > 7) return Fail("no site " + std::to_string(siteId));
    site->m_ambassadorsInside[side] = count;
    cSiteAgentsMessage message;
    message.side = side;
    message.site = siteId;
    message.kind = 0;
    message.count = static_cast<int16_t>(count);
    if (!SendToAll(368, message)) return Fail("no session to send the agents by");
    *kept = static_cast<uint32_t>(count);
    return true;
  }
  // The diplomacy screen at the site as the command panel's diplomacy button opens it, the
  // alliance's option clicked and then OK.
  bool Offer(int32_t siteId, uint32_t* closed) {
    cDiplomacyMenu* screen = cDiplomacyMenu::GetInstance();
    screen->SetMode(cDiplomacyMenu::kAmbassadors);
    screen->SetSite(siteId);
    screen->Open(-1, -1);
    if (!game_.RunFrames(2)) return Fail(game_.Error());
    const cDiplomaticAction* alliance = cDiplomaticActionManager::GetInstance()->FindAction("AmbassadorAlliance");
    int option = -1;
    for (size_t i = 0; i < screen->GetOffered().size(); ++i)
      if (screen->GetOffered()[i].action == alliance) option = static_cast<int>(i);
    if (option < 0) return Fail("the screen offers no alliance at site " + std::to_string(siteId));
    if (!Click(screen, ("radio_opt" + std::to_string(option)).c_str())) return false;
    if (screen->GetSelectedIndex() != option) return Fail("the click did not choose the alliance");
    if (!Click(screen, "butt_doit")) return false;
    *closed = screen->m_Open ? 0u : 1u;
    return *closed == 1 || Fail("the screen stayed open after OK");
  }
  bool Answer(bool yes, uint32_t* asked) {
    *asked = cYesNoMenu::HasInstance() && cYesNoMenu::GetInstance()->m_Open ? 1u : 0u;
    if (!*asked) return true;
    return Click(cYesNoMenu::GetInstance(), yes ? "butt_yes" : "butt_no");
  }
  static std::string Amounts(const cResourceAmounts& amounts) {
    std::string text;
    for (float amount : amounts.m_amount) text += " " + std::to_string(static_cast<int>(amount));
    return text;
  }
  // The live objects of kind T (buildings, armies) of a side.
  template <class T>
  static uint32_t LiveOf(int32_t side) {
    uint32_t count = 0;
    const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
    for (InstanceId id = 0; id <= table->m_highestId; ++id)
      if (const auto* object = dynamic_cast<const T*>(table->GetObject(id)))
        count += object->m_side == side && object->m_alive;
    return count;
  }
  static uint32_t ObjectIs(int32_t id) {
    const cMapObjectActiveInstance* o = cActiveObjectInstanceManager::GetInstance()->GetObject(id);
    return o ? static_cast<uint32_t>(static_cast<uint16_t>(o->m_typeId)) * 256u + static_cast<uint8_t>(o->m_side)
             : kNoObject;
  }
  // The record is split into its lines: each fits a reply.
  uint32_t DumpLine(int32_t id, int32_t line) {
    const std::string dump = SharedObjectDump(id);
    std::vector<std::string> lines;
    for (size_t at = 0; at < dump.size();) {
      const size_t end = std::min(dump.find('\n', at), dump.size());
      lines.push_back(dump.substr(at, end - at));
      at = end + 1;
    }
    text_ = line >= 0 && size_t(line) < lines.size() ? lines[size_t(line)] : "";
    return static_cast<uint32_t>(lines.size());
  }
  // An army's noted walk, a line a change ("at <game ms>: <state>"), then the network log's lines
  // that name its id ("log at <game ms>: <line>").
  uint32_t TraceLine(int32_t id, int32_t line) {
    std::vector<std::string> lines;
    const auto walk = walks_.find(id);
    if (walk != walks_.end())
      for (const auto& [at, state] : walk->second) lines.push_back("at " + std::to_string(at) + ": " + state);
    const std::string name = std::to_string(id);
    for (const auto& [at, text] : log_)
      if (NamesNumber(text, name)) lines.push_back("log at " + std::to_string(at) + ": " + text);
    text_ = line >= 0 && size_t(line) < lines.size() ? lines[size_t(line)] : "";
    return static_cast<uint32_t>(lines.size());
  }
  // The number stands in the text as a number of its own, not as part of a longer one.
  static bool NamesNumber(const std::string& text, const std::string& number) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (size_t at = text.find(number); at != std::string::npos; at = text.find(number, at + 1)) {
      const size_t end = at + number.size();
      if ((at == 0 || !digit(text[at - 1])) && (end == text.size() || !digit(text[end]))) return true;
    }
    return false;
  }
  static uint32_t Shows(int32_t id) {
    const cMapObjectActiveInstance* o = cActiveObjectInstanceManager::GetInstance()->GetObject(id);
    return o && o->m_actor && o->m_actor->shown ? 1u : 0u;
  }
  static uint32_t BuildingOf(int32_t side) {
    const cGameSide* present = cGameScenarioData::SideInGame(static_cast<int16_t>(side));
    const cMapObjectActiveInstance* building =
        present ? cActiveObjectInstanceManager::GetInstance()->GetObject(present->m_startCity) : nullptr;
    return building && building->m_alive && building->m_side == side ? static_cast<uint32_t>(building->m_id)
                                                                     : kNoObject;
  }
  static uint32_t LifeOf(int32_t id) {
    const cMapObjectActiveInstance* o = cActiveObjectInstanceManager::GetInstance()->GetObject(id);
    return o && o->m_alive ? static_cast<uint32_t>(std::max(0.0f, o->m_stats.m_life)) : 0u;
  }
  // The end-of-game notice as this machine shows it: its heading and its reason in the text.
  uint32_t Notice() {
    if (!cVictoryDefeatClickMeMenu::HasInstance() || !cVictoryDefeatClickMeMenu::GetInstance()->m_Open) return 0;
    cVictoryDefeatClickMeMenu* notice = cVictoryDefeatClickMeMenu::GetInstance();
    text_.clear();
    for (const char* widget : {"str_heading", "str_reason"}) {
      const cWindow* w = notice->FindWidget(widget);
      text_ += std::string(text_.empty() ? "" : " / ") + (w && w->m_Text ? w->m_Text : "");
    }
    return 1u + (notice->m_victory ? 2u : 0u) + 256u * static_cast<uint32_t>(notice->m_winner + 1);
  }
  // The player goes on from the notice to the statistics of the game.
  bool Statistics(uint32_t* shown) {
    if (!Notice()) return Fail("no end-of-game notice");
    if (!Click(cVictoryDefeatClickMeMenu::GetInstance(), "butt_continue")) return false;
    cVictoryDefeatMenu* stats = cVictoryDefeatMenu::GetInstance();
    if (!game_.RunUntil([stats] { return stats->m_Open; }, 200)) return Fail("no statistics after the notice");
    *shown = 1u + (stats->m_victory ? 2u : 0u);
    return true;
  }
  static uint32_t CellOf(int32_t id) {
    const cMapObjectActiveInstance* o = cActiveObjectInstanceManager::GetInstance()->GetObject(id);
    return o ? static_cast<uint32_t>(o->m_gridPos.x) * 65536u + static_cast<uint16_t>(o->m_gridPos.y) : 0u;
  }

  static constexpr size_t kWalkKept = 200;
  static constexpr size_t kLogKept = 20000;
  std::map<int32_t, std::deque<std::pair<int32_t, std::string>>> walks_;
  std::deque<std::pair<int32_t, std::string>> log_;

  GameDriver game_;
  std::string error_, text_;
  // The objects seen striking on this machine, by id: a death clears an army's refire clock, so
  // an army that struck and fell between two questions would read as never having struck.
  std::set<int32_t> struck_;
};

// The one case that plays: it runs only in a process the test started.
TEST(NetworkGamePlayer, Plays) {
  separate::PlayerLink link;
  if (!link.Open()) GTEST_SKIP() << "a player of the network game test, in the processes that test starts";
  NetworkPlayer player;
  Order order;
  // Between orders the session's line is kept (acknowledgements, resends) while what arrives
  // waits for the next frame: a player held at the test's barrier still answers its peers.
  auto keepLine = [] {
    if (!cNetContext::GetCurrent()->HasPeer()) return;
    cDirectPlayPeer* peer = cDirectPlayPeer::GetInstance();
    peer->SetNetworkWorkSuspended(true);
    cMultiplayerManager::GetInstance()->Update(&DispatchNetMessage, false);
    peer->SetNetworkWorkSuspended(false);
  };
  while (link.Next(&order, keepLine)) {
    uint32_t value = 0;
    const bool ok = player.Do(order, &value);
    link.Answer(ok, value, ok ? player.Text() : link.Role() + ": " + player.Error());
  }
}

}  // namespace QM_FILE_LOCAL

#endif
