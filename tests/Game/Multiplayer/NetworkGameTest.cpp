// A network game between three programs on this computer: each a process of its own running the
// whole game on the null device, worked through its window's message queue as a player works it.
// The host opens a game on Crossroads, the two others find it at 127.0.0.1 and join, each takes
// a side and says it is ready, the host starts, the scenario travels; then the three play on
// one clock. The test holds the players to the same game time: every machine runs the same
// frames, then all stop while what each sent before arrives everywhere, and only then are their
// states compared.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Engine/ar3d/Actor.h"
#include "Framework/Core/cVorlMenu.h"
#include "Framework/Widgets/cListBox.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cAttackOrder.h"
#include "Game/FrontEnd/SideRow.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/FrontEnd/cMultiplayerEnumGames.h"
#include "Game/FrontEnd/cMultiplayerGameName.h"
#include "Game/FrontEnd/cMultiplayerIPAddress.h"
#include "Game/FrontEnd/cMultiplayerProtocol.h"
#include "Game/FrontEnd/cSideSelection.h"
#include "Game/HudCommand/cFunctionPanel.h"
#include "Game/HudCommand/cProductionSubPanel.h"
#include "Game/InGame/cMultiplayerChat.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/LossyRelay.h"
#include "Game/Multiplayer/SeparatePrograms.h"
#include "Game/Multiplayer/cDirectPlayPeer.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/Objects/GameStateChecksum.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/VQRMain/ORVMain.h"
#include "Game/WholeGame/GameDriver.h"
#include "Platform/win32/LittleEndian.h"
#include "Platform/win32/Win32Input.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

using separate::Order;
using separate::Reply;

// What the test asks of a player.
enum Op : int32_t {
  kHost = 1,   // open a game and take the first side; the reply is the port it hosts on
  kJoin,       // a: the port to find the game at, b: the lobby position to take
  kStart,      // the host starts once every player is ready; all wait for the level
  kRun,        // a: frames at the driver's step
  kDrain,      // until what every machine sent before has arrived here
  kChecksum,   // the state's fingerprint
  kChat,       // a line typed into the chat overlay
  kChatSeen,   // how many lines of the overlay are greetings
  kMove,       // the first army of the local side clicked and sent some cells away; its id
  kCellOf,     // a: an object's id; its cell as x * 65536 + y, or 0 when it is not there
  kRecruit,    // the start building clicked, its first army ordered on the production page
  kArmies,     // a: a side; its live armies
  kHighestId,  // the highest object id in use
  kObjectSum,  // a: an object's id; its part of the state's fingerprint
  kObjectIs,   // a: an object's id; its type * 256 + its side, or kNoObject
  kDumpLine,   // a: an object's id, b: a line; the lines of its shared record, and that line's text
  kWalkTo,     // a: a cell as x * 65536 + y; the first army of the local side clicked and sent there; its id
  kAttack,     // a: an enemy army's id; the first army of the local side clicked and sent against it
  kShows,      // a: an object's id; 1 when this machine shows it (the fog hides it from the side)
  kClock,      // the game time
};

constexpr uint32_t kNoObject = 0xFFFFFFFFu;

const char* const kPlayerCase = "NetworkGamePlayer.Plays";
constexpr int kPlayers = 3;
// The longest a player waits on the screens for another program's answer.
constexpr std::chrono::milliseconds kAnswerWait{60000};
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
    switch (order.op) {
      case kHost: return Host(value);
      case kJoin: return Join(static_cast<uint16_t>(order.a), order.b, value);
      case kStart: return StartGame(value);
      case kRun: *value = static_cast<uint32_t>(order.a); return game_.RunFrames(order.a) || Fail(game_.Error());
      case kDrain: return Drain(value);
      case kChecksum: *value = SharedStateChecksum(); return true;
      case kChat: return Chat();
      case kChatSeen: *value = Greetings(); return true;
      case kMove: return Move(value);
      case kCellOf: *value = CellOf(order.a); return true;
      case kRecruit: return Recruit(value);
      case kArmies: *value = ArmiesOf(order.a); return true;
      case kHighestId:
        *value = static_cast<uint32_t>(cActiveObjectInstanceManager::GetInstance()->m_highestId);
        return true;
      case kObjectSum: *value = SharedObjectChecksum(order.a); return true;
      case kObjectIs: *value = ObjectIs(order.a); return true;
      case kDumpLine: *value = DumpLine(order.a, order.b); return true;
      case kWalkTo: return WalkTo(GridPos(int16_t(order.a >> 16), int16_t(order.a & 0xFFFF)), value);
      case kAttack: return AttackWith(order.a, value);
      case kShows: *value = Shows(order.a); return true;
      case kClock: *value = static_cast<uint32_t>(cGameTimer::GameTime()); return true;
    }
    return Fail("unknown order " + std::to_string(order.op));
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
  bool Click(cVorlMenu* screen, const char* widget, int frames = 2) {
    return (game_.ClickWidget(screen, widget) && game_.RunFrames(frames)) || Fail(game_.Error());
  }
  // Main menu, multiplayer, the player's name and the internet connection.
  bool OpenProtocol(const char* name) {
    if (!game_.Start()) return Fail(game_.Error());
    // Sockets on the loopback interface only: the test's game is nobody else's.
    DP8Machine& machine = cNetContext::GetCurrent()->Machine();
    machine.loopbackOnly = true;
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
    if (!game_.RunUntilWithin([sides, position] { return sides->m_Open && sides->m_Order[position] >= 0; },
                              kAnswerWait))
      return Fail("no side selection with a row at position " + std::to_string(position));
    auto row = [sides, position]() -> const SideRow& { return sides->m_Rows[sides->m_Order[position]]; };
    const std::string drop = "drop_side" + std::to_string(position);
    if (!game_.ChooseInDropList(sides, drop.c_str(), 0)) return Fail(game_.Error());
    if (!game_.RunUntilWithin(
            [&] { return row().controller == SideRow::kHuman && row().playerIndex == sides->m_LocalPlayer; },
            kAnswerWait))
      return Fail("the row at position " + std::to_string(position) + " never became this player's");
    const std::string ready = "check_ready" + std::to_string(position);
    if (!Click(sides, ready.c_str())) return false;
    if (!game_.RunUntilWithin([&] { return row().ready != 0; }, kAnswerWait))
      return Fail("the row at position " + std::to_string(position) + " never showed ready");
    return true;
  }

  bool Host(uint32_t* port) {
    // Any free port: several tests may host at once.
    cNetContext::GetCurrent()->SetPort(0);
    if (!OpenProtocol("Hal") || !Click(cMultiplayerProtocol::GetInstance(), "butt_create")) return false;
    cMultiplayerGameName* name = cMultiplayerGameName::GetInstance();
    if (!name->m_Open) return Fail("no game name screen after create");
    if (!TypeInto(name, "name_box", "Three Roads")) return false;
    // Two to eight players: four is the third entry.
    if (!game_.ChooseInDropList(name, "drop_maxplayers", 2) || !Click(name, "butt_continue") ||
        !game_.ChooseMap("Crossroads"))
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
    if (!game_.RunUntilWithin([] { return cMultiplayerEnumGames::s_GameCount > 0; }, kAnswerWait))
      return Fail("the search found no game");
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
      if (!game_.RunUntilWithin(allReady, kAnswerWait)) return Fail("the players never were all ready");
      if (!Click(sides, "butt_start", 1)) return false;
    }
    // The scenario travels and every machine waits for the others at the start barrier (a loaded
    // computer loads the level slowly under the sanitizers).
    if (!game_.RunUntilWithin([this] { return cGameMode::Get().IsRunningGame() && game_.App()->m_levelActive; },
                              2 * kAnswerWait))
      return Fail("the level did not start");
    *side = static_cast<uint32_t>(cGameMode::Get().GetLocalSide());
    return true;
  }

  // A marker to every other machine, which travels behind all this machine sent before; the
  // session is pumped until the markers of the others have come.
  bool Drain(uint32_t* count) {
    cMultiplayerManager* session = cMultiplayerManager::GetInstance();
    const int awaited = g_markers + kPlayers - 1;
    if (session->Send(cMultiplayerManager::TARGET_ALL, kMarker, nullptr, 0, &DrainDispatch, true, true, false) != 0)
      return Fail("the marker was not sent");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (g_markers < awaited) {
      if (std::chrono::steady_clock::now() > end) {
        std::string from;
        for (const auto& [sender, count] : g_markersFrom)
          from += " " + std::to_string(sender) + ":" + std::to_string(count);
        return Fail("the markers of the others never came (" + std::to_string(g_markers) + " of " +
                    std::to_string(awaited) + "; by sender" + from + ")");
      }
      session->Update(&DrainDispatch, false);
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

  cArmyInstance* FirstOwnArmy() const {
    cListIterator it;
    it.Init(cListManager::LIST_SIDE, 1, cGameMode::Get().GetLocalSide());
    for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next())
      if (o->m_alive && o->m_gridPos.x >= 0) return static_cast<cArmyInstance*>(o);
    return nullptr;
  }
  // The first army of the local side clicked in view.
  bool SelectFirstArmy(cArmyInstance** selected) {
    cArmyInstance* army = FirstOwnArmy();
    if (!army) return Fail("the local side has no army");
    cGameInputHandler::GetInstance()->LookAtExact(army->m_position);
    if (!game_.RunFrames(3)) return Fail(game_.Error());
    int x = 0, y = 0;
    if (!GameDriver::PointOver(army, &x, &y)) return Fail("the army is not in view");
    game_.Click(x, y);
    if (!game_.RunFrames(2)) return Fail(game_.Error());
    if (!army->m_selected) return Fail("the click did not select the army");
    *selected = army;
    return true;
  }
  // The army clicked in view, then a right click on a free cell in view a few cells away.
  bool Move(uint32_t* id) {
    cArmyInstance* army = nullptr;
    if (!SelectFirstArmy(&army)) return false;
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
  bool WalkTo(GridPos cell, uint32_t* id) {
    cArmyInstance* army = nullptr;
    if (!SelectFirstArmy(&army)) return false;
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
  bool AttackWith(int32_t enemyId, uint32_t* target) {
    cArmyInstance* army = nullptr;
    if (!SelectFirstArmy(&army)) return false;
    const cMapObjectActiveInstance* enemy = cActiveObjectInstanceManager::GetInstance()->GetObject(enemyId);
    if (!enemy || !enemy->m_alive) return Fail("no living enemy " + std::to_string(enemyId));
    cGameInputHandler::GetInstance()->LookAtExact(enemy->m_position);
    int x = 0, y = 0;
    if (!game_.RunFrames(3) || !GameDriver::PointOver(enemy, &x, &y)) return Fail("the enemy is not in view");
    game_.RightClick(x, y);
    if (!game_.RunFrames(2)) return Fail(game_.Error());
    const auto* order = dynamic_cast<const cAttackOrder*>(army->m_orders.Front());
    if (!order)
      return Fail("the right click on the enemy gave no attack but order " +
                  std::to_string(army->m_orders.Front() ? army->m_orders.Front()->m_type : -1));
    *target = static_cast<uint32_t>(order->GetTargetId());
    return true;
  }
  // The command panel's first member (the armies) and the first button of its page, at their
  // places on the 1024 x 768 screen.
  bool Recruit(uint32_t* queued) {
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
    game_.Click(kPageX + page->Button(0)->X() + 26, kPageY + page->Button(0)->Y() + 26);
    if (!game_.RunFrames(2)) return Fail(game_.Error());
    *queued = static_cast<uint32_t>(town->m_production.GetItemCount());
    return *queued > 0 || Fail("nothing was queued");
  }
  static uint32_t ArmiesOf(int32_t side) {
    uint32_t count = 0;
    const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
    for (InstanceId id = 0; id <= table->m_highestId; ++id)
      if (const auto* army = dynamic_cast<const cArmyInstance*>(table->GetObject(id)))
        count += army->m_side == side && army->m_alive;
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
  static uint32_t Shows(int32_t id) {
    const cMapObjectActiveInstance* o = cActiveObjectInstanceManager::GetInstance()->GetObject(id);
    return o && o->m_actor && o->m_actor->shown ? 1u : 0u;
  }
  static uint32_t CellOf(int32_t id) {
    const cMapObjectActiveInstance* o = cActiveObjectInstanceManager::GetInstance()->GetObject(id);
    return o ? static_cast<uint32_t>(o->m_gridPos.x) * 65536u + static_cast<uint16_t>(o->m_gridPos.y) : 0u;
  }

  GameDriver game_;
  std::string error_, text_;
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

// --- The test ---------------------------------------------------------------------------------

class NetworkGameTest : public ::testing::Test {
protected:
  // Every player given the order; their replies. Fails the test when one fails or is silent.
  std::vector<uint32_t> All(const Order& order, const std::vector<int>& who = {0, 1, 2}) {
    std::vector<uint32_t> values;
    for (int i : who) EXPECT_TRUE(players_[i].Send(order)) << "player " << i;
    for (int i : who) {
      Reply reply;
      if (!players_[i].Receive(&reply)) {
        ADD_FAILURE() << "player " << i << " did not answer order " << order.op;
        values.push_back(0);
        continue;
      }
      EXPECT_TRUE(reply.ok) << reply.text;
      values.push_back(reply.value);
    }
    return values;
  }
  uint32_t One(int i, const Order& order) { return All(order, {i}).front(); }
  // An order that runs frames on one machine alone; the others then run as many, so that all
  // stand at the same game time again.
  uint32_t OnOne(int i, const Order& order) {
    const uint32_t value = One(i, order);
    const std::vector<uint32_t> clocks = All({kClock, 0, 0});
    const uint32_t latest = *std::max_element(clocks.begin(), clocks.end());
    for (int other = 0; other < kPlayers; ++other)
      if (clocks[size_t(other)] < latest)
        One(other, {kRun, static_cast<int32_t>((latest - clocks[size_t(other)]) / GameDriver::kStep), 0});
    return value;
  }
  // A player's answer in words.
  std::string TextOf(int i, const Order& order) {
    Reply reply;
    if (!players_[i].Send(order) || !players_[i].Receive(&reply)) {
      ADD_FAILURE() << "player " << i << " did not answer order " << order.op;
      return {};
    }
    EXPECT_TRUE(reply.ok) << reply.text;
    return reply.text;
  }
  // Frames on every machine, a game second at a time: no machine waits for the others long
  // enough for its peers to take its silence for a lost line.
  void Run(int32_t frames) {
    for (int32_t done = 0; done < frames && !HasFailure(); done += kSecond)
      All({kRun, std::min(kSecond, frames - done), 0});
  }

  // The players started and met in the host's lobby, each on its row, the game started.
  enum Line { kDirect, kThroughRelay };
  void Meet(Line line = kDirect) {
    for (int i = 0; i < kPlayers; ++i)
      ASSERT_TRUE(players_[i].Start(kPlayerCase, i == 0 ? "host" : "client" + std::to_string(i)));
    const uint32_t port = One(0, {kHost, 0, 0});
    ASSERT_FALSE(HasFailure());
    hostPort_ = static_cast<uint16_t>(port);
    uint16_t relayPort = 0;
    if (line == kThroughRelay) {
      relay_ = std::make_unique<LossyRelay>(hostPort_, 142);
      relayPort = relay_->Port();
      ASSERT_NE(relayPort, 0);
    }
    // The host serves its lobby until all are ready; the two join one after the other, each
    // then waiting in the lobby, and all meet in the level.
    ASSERT_TRUE(players_[0].Send({kStart, 0, 0}));
    for (int i = 1; i < kPlayers; ++i) {
      ASSERT_EQ(One(i, {kJoin, relayPort != 0 ? relayPort : hostPort_, i}), 1u);
      ASSERT_TRUE(players_[i].Send({kStart, 0, 0}));
    }
    for (int i = 0; i < kPlayers; ++i) {
      Reply reply;
      ASSERT_TRUE(players_[i].Receive(&reply)) << "player " << i << " never reached the level";
      ASSERT_TRUE(reply.ok) << reply.text;
      sides_.push_back(reply.value);
    }
  }

  // Every machine at the same game time with all that was sent before arrived everywhere: two
  // rounds of markers, as a request that reaches the host in the first may be answered in it.
  std::vector<uint32_t> Checksums() {
    All({kDrain, 0, 0});
    All({kDrain, 0, 0});
    return All({kChecksum, 0, 0});
  }

  // Every machine's state the same as the others'; where not, the objects that differ, named
  // with what each machine holds under the id.
  void ExpectInStep(const std::string& when) {
    const std::vector<uint32_t> sums = Checksums();
    if (sums == std::vector<uint32_t>(kPlayers, sums[0])) return;
    const std::vector<uint32_t> highest = All({kHighestId, 0, 0});
    std::string differing;
    int shown = 0;
    for (int32_t id = 0; id <= int32_t(*std::max_element(highest.begin(), highest.end())) && shown < 8; ++id) {
      const std::vector<uint32_t> object = All({kObjectSum, id, 0});
      if (object == std::vector<uint32_t>(kPlayers, object[0])) continue;
      ++shown;
      differing += "\n  object " + std::to_string(id) + ":";
      for (uint32_t is : All({kObjectIs, id, 0}))
        differing +=
            is == kNoObject ? " none" : " type " + std::to_string(is >> 8) + " side " + std::to_string(is & 0xFF) + ";";
      differing += DifferingFields(id);
    }
    ADD_FAILURE() << when << ": the machines' states differ" << differing;
  }

  // The lines of an object's record in which the machines differ (the first few), each with
  // what every machine holds there.
  std::string DifferingFields(int32_t id) {
    const std::vector<uint32_t> counts = All({kDumpLine, id, 0});
    const uint32_t most = *std::max_element(counts.begin(), counts.end());
    std::string fields;
    int shown = 0;
    for (int32_t line = 0; line < int32_t(most) && shown < 6 && !HasFatalFailure(); ++line) {
      std::vector<std::string> texts;
      for (int i = 0; i < kPlayers; ++i) texts.push_back(TextOf(i, {kDumpLine, id, line}));
      if (texts == std::vector<std::string>(kPlayers, texts[0])) continue;
      ++shown;
      fields += "\n    line " + std::to_string(line) + ":";
      for (const std::string& text : texts) fields += " [" + text + "]";
    }
    return shown > 0 ? fields : "\n    (no printed field differs: a kind's own fields do)";
  }

  // Each machine says a line in the chat and sends its first army off by mouse; the game runs
  // a third of a minute. Every machine then shows the three lines once each, holds every moved
  // army where the others hold it, and has the state the others have, as it had while the armies
  // walked.
  void PlayInStep() {
    EXPECT_NE(sides_[0], sides_[1]);
    EXPECT_NE(sides_[1], sides_[2]);
    EXPECT_NE(sides_[0], sides_[2]);
    ExpectInStep("as the level starts");

    All({kChat, 0, 0});
    Checksums();
    EXPECT_EQ(All({kChatSeen, 0, 0}), std::vector<uint32_t>(kPlayers, kPlayers))
        << "every machine shows each greeting once";

    const std::vector<uint32_t> moved = All({kMove, 0, 0});
    std::vector<uint32_t> from;
    for (int i = 0; i < kPlayers; ++i) from.push_back(One(i, {kCellOf, static_cast<int32_t>(moved[size_t(i)]), 0}));
    // On their way each army's order is its own machine's alone; what the others see of it agrees.
    Run(2 * kSecond);
    ExpectInStep("while the armies walk");
    Run(kFrames - 2 * kSecond);
    ExpectInStep("after the moves");
    for (int i = 0; i < kPlayers; ++i) {
      const std::vector<uint32_t> cells = All({kCellOf, static_cast<int32_t>(moved[size_t(i)]), 0});
      EXPECT_NE(cells[size_t(i)], from[size_t(i)]) << "player " << i << "'s army moved";
      EXPECT_EQ(cells[0], cells[1]) << "player " << i << "'s army";
      EXPECT_EQ(cells[0], cells[2]) << "player " << i << "'s army";
    }
  }

  void TearDown() override {
    for (separate::PlayerProcess& p : players_) p.Kill();
  }

  // A third of a game minute, and a second, at the driver's step.
  static constexpr int32_t kFrames = 1000;
  static constexpr int32_t kSecond = 50;

  separate::PlayerProcess players_[kPlayers];
  uint16_t hostPort_ = 0;
  std::vector<uint32_t> sides_;
  std::unique_ptr<LossyRelay> relay_;
};

TEST_F(NetworkGameTest, ThreeProgramsMeetThroughTheScreensAndPlayInStep) {
  ASSERT_NO_FATAL_FAILURE(Meet());
  PlayInStep();

  // Each machine orders an army in its start building: when it is trained (twenty seconds) it
  // stands on every machine, and enters its garrison there; the states still agree.
  std::vector<uint32_t> armies;
  for (uint32_t side : sides_) armies.push_back(One(0, {kArmies, static_cast<int32_t>(side), 0}));
  All({kRecruit, 0, 0});
  Run(kFrames + kFrames / 2);
  ExpectInStep("after the training");
  for (size_t i = 0; i < sides_.size(); ++i) {
    const std::vector<uint32_t> now = All({kArmies, static_cast<int32_t>(sides_[i]), 0});
    EXPECT_EQ(now[0], armies[i] + 1) << "side " << sides_[i] << " has the army it trained";
    EXPECT_EQ(now, std::vector<uint32_t>(kPlayers, now[0])) << "side " << sides_[i];
  }

  // The host's first army and the first client's walk to meet below the village between their
  // realms, and the host's attacks the client's once it shows it: the village's guard joins in,
  // and every machine holds the same fight.
  const uint32_t attacker = OnOne(0, {kWalkTo, 97 * 65536 + 36, 0});
  const uint32_t enemy = OnOne(1, {kWalkTo, 103 * 65536 + 36, 0});
  auto apart = [&] {
    const uint32_t a = One(0, {kCellOf, static_cast<int32_t>(attacker), 0});
    const uint32_t e = One(0, {kCellOf, static_cast<int32_t>(enemy), 0});
    return std::max(std::abs(int(a >> 16) - int(e >> 16)), std::abs(int(a & 0xFFFF) - int(e & 0xFFFF)));
  };
  auto met = [&] { return apart() <= 8 && One(0, {kShows, static_cast<int32_t>(enemy), 0}) == 1; };
  for (int second = 0; second < 120 && !met() && !HasFatalFailure(); ++second) Run(kSecond);
  ASSERT_TRUE(met()) << "the armies never met";
  ExpectInStep("as the armies meet");
  EXPECT_EQ(OnOne(0, {kAttack, static_cast<int32_t>(enemy), 0}), enemy);
  Run(3 * kSecond);
  ExpectInStep("in the fight");
  Run(10 * kSecond);
  ExpectInStep("later in the fight");
}

TEST_F(NetworkGameTest, OverALossyLineTheGameGoesOnInStep) {
  // The relay stands in front of a port the host has yet to open: the host's port is known only
  // once it hosts, so the relay is made then, before anyone joins.
  ASSERT_NO_FATAL_FAILURE(Meet(kThroughRelay));
  ASSERT_NE(relay_, nullptr);
  relay_->SetLine(0.05, 50, 150);
  PlayInStep();
  EXPECT_GT(relay_->Dropped(), 0u) << "the line lost datagrams";
}

}  // namespace QM_FILE_LOCAL

#endif
