// Machines of a test network for the session manager: each with its own context (clock, log,
// sockets on the loopback interface only, peer wrapper, manager) and what its dispatcher got.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Game/Multiplayer/cDirectPlayPeer.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/Scenario/GameMode.h"
#include "Platform/dplay8/TestMachines.h"
#include "Platform/win32/LittleEndian.h"

struct NetMachine {
  struct Got {
    uint32_t sender;
    int16_t id;
    std::vector<uint8_t> bytes;  // the whole message
  };
  cNetContext context;
  DWORD now = 100000;
  std::vector<std::string> log;
  std::vector<Got> got;  // what the dispatcher was given
  std::vector<Got> raw;  // what the wrapper delivered, when spied on
  std::vector<cFoundSessionRecord> found;
  std::vector<int> known;  // the flag of each report in found

  NetMachine() {
    DP8Machine& m = context.Machine();
    m.clock = [](void* c) { return static_cast<NetMachine*>(c)->now; };
    m.clockContext = this;
    m.log = [](void* c, const char* line) { static_cast<NetMachine*>(c)->log.push_back(line); };
    m.logContext = this;
    m.loopbackOnly = true;
    context.SetPort(0);
  }
  // The last polls of the manager may still deliver: to this machine, whose records still live.
  ~NetMachine() {
    Use();
    context.DestroyManager();
    context.DestroyPeer();
    cNetContext::SetCurrent(nullptr);
  }

  static NetMachine*& Acting() {
    static NetMachine* acting = nullptr;
    return acting;
  }
  static void Dispatch(uint32_t sender, const uint8_t* message, uint16_t size) {
    Acting()->got.push_back({sender, le_i16(message), std::vector<uint8_t>(message, message + size)});
  }
  static void Spy(uint32_t sender, const uint8_t* message, uint16_t size) {
    Acting()->raw.push_back(
        {sender, size >= 2 ? le_i16(message) : int16_t(-1), std::vector<uint8_t>(message, message + size)});
    cMultiplayerManager::GetInstance()->Receive(sender, message, size);
  }
  static void OnFound(const cFoundSessionRecord* record, int known) {
    Acting()->found.push_back(*record);
    Acting()->known.push_back(known);
  }

  // Acts as this machine from here on.
  cMultiplayerManager* Use() {
    Acting() = this;
    cNetContext::SetCurrent(&context);
    // In a network game the machine acted as plays its own end of the session.
    if (cGameMode::Get().IsMultiplayer())
      cGameMode::SetRole(context.HasPeer() && context.Peer()->IsHost() ? cGameMode::ROLE_HOST : cGameMode::ROLE_CLIENT);
    return cMultiplayerManager::GetInstance();
  }
  cDirectPlayPeer* Peer() {
    Use();
    return cDirectPlayPeer::GetInstance();
  }
  void Update() { Use()->Update(&Dispatch, false); }
  // Opens a session that this machine hosts alone, as a one-player game does; false when it
  // could not.
  bool HostAlone() {
    cConnectionSettings settings;
    settings.protocol = 2;
    return Use()->Initialize(&settings, true) == 0 && Use()->Host("Single", 8);
  }
  // The wrapper's deliveries pass the spy on their way to the manager.
  void SpyOnReceives() { Peer()->SetReceiveCallback(&Spy); }
  uint32_t Id() { return Use()->GetLocalPlayerId(); }
  bool Logged(const char* needle) const {
    return std::any_of(log.begin(), log.end(),
                       [&](const std::string& l) { return l.find(needle) != std::string::npos; });
  }
  int Received(int16_t id) const {
    return static_cast<int>(std::count_if(got.begin(), got.end(), [&](const Got& g) { return g.id == id; }));
  }
};

// A network game on the machine made current last: the host's end when it hosts, else a
// client's, as the game's launch sets the mode.
inline void PlayNetworkGame() {
  cGameMode::SetRole(cDirectPlayPeer::GetInstance()->IsHost() ? cGameMode::ROLE_HOST : cGameMode::ROLE_CLIENT);
}

inline void UpdateAll(const std::vector<NetMachine*>& machines) {
  for (NetMachine* m : machines) m->Update();
}

inline cConnectionSettings TcpTo(const char* address) {
  cConnectionSettings s;
  s.protocol = 3;
  if (address != nullptr) {
    s.addressLength = 256;
    std::strncpy(s.address, address, 255);
  }
  return s;
}

// Hosts a game under the player name given, and waits for its own table.
inline void HostGame(NetMachine& h, const char* name, int32_t maxPlayers = 4, const char* session = "Test Game") {
  cConnectionSettings s = TcpTo(nullptr);
  cMultiplayerManager* manager = h.Use();
  ASSERT_EQ(0, manager->Initialize(&s, false));
  manager->SetPlayerName(name);
  ASSERT_TRUE(manager->Host(session, maxPlayers));
  ASSERT_TRUE(PumpUntil([&] { return h.Use()->GetTableCount() == 1; }, [&] { h.Update(); }));
}

struct PumpOthers {
  NetMachine* joiner;
  std::vector<NetMachine*> others;
};

// Searches a host at 127.0.0.1:port and joins it, the others working meanwhile (the host among
// them when it runs in this process). The result of the manager's Connect.
inline bool JoinAt(NetMachine& j, uint16_t port, const char* name, const std::vector<NetMachine*>& others) {
  cConnectionSettings s = TcpTo("127.0.0.1");
  j.context.SetPort(port);
  cMultiplayerManager* manager = j.Use();
  if (manager->Initialize(&s, false) != 0) return false;
  manager->SetPlayerName(name);
  j.found.clear();
  manager->Enumerate(&NetMachine::OnFound);
  if (!PumpUntil([&] { return !j.found.empty(); },
                 [&] {
                   UpdateAll(others);
                   j.Update();
                 }))
    return false;
  PumpOthers pump{&j, others};
  j.context.Machine().waitHook = [](void* c) {
    auto* p = static_cast<PumpOthers*>(c);
    UpdateAll(p->others);
    p->joiner->Use();
  };
  j.context.Machine().waitHookContext = &pump;
  bool joined = j.Use()->Connect(j.found[0].instance);
  j.context.Machine().waitHook = nullptr;
  return joined;
}

// Joins the host at its own port, or at the port given (a relay in front of it).
inline bool JoinGame(NetMachine& j, NetMachine& h, const char* name, std::vector<NetMachine*> others = {},
                     uint16_t port = 0) {
  others.insert(others.begin(), &h);
  return JoinAt(j, port != 0 ? port : h.context.Machine().listenPort, name, others);
}

// A host and one client that joined it, each knowing both players.
inline void HostAndJoin(NetMachine& h, const char* hostName, NetMachine& c, const char* clientName) {
  ASSERT_NO_FATAL_FAILURE(HostGame(h, hostName));
  ASSERT_TRUE(JoinGame(c, h, clientName));
  ASSERT_TRUE(PumpUntil([&] { return c.Use()->AllPlayersKnown() && h.Use()->GetTableCount() == 2; },
                        [&] {
                          UpdateAll({&h, &c});
                        }));
}

// H hosts as "Hal", A joins as "Ann" and B as "Bob"; waits until all three know the three.
inline void HostAndJoinTwo(NetMachine& h, NetMachine& a, NetMachine& b) {
  ASSERT_NO_FATAL_FAILURE(HostGame(h, "Hal"));
  ASSERT_TRUE(JoinGame(a, h, "Ann"));
  ASSERT_TRUE(JoinGame(b, h, "Bob", {&a}));
  ASSERT_TRUE(PumpUntil(
      [&] {
        for (NetMachine* m : {&h, &a, &b})
          if (m->Use()->GetTableCount() != 3 || !m->Use()->AllPlayersKnown()) return false;
        return true;
      },
      [&] {
        UpdateAll({&h, &a, &b});
      }));
}

// A message id of the game's range that no part of the game sends: the tests' marker.
const int16_t kMarkerId = 499;

// What `from` sent `to` before this call has arrived once this returns true: a guaranteed
// marker sent now, past any bundle that waits, travels behind it on the one ordered channel
// between the two (through the host when neither is it). Updates the machines given until the
// marker arrives, then takes it off `to`'s list; false when it has not come by the deadline.
inline bool Flushed(NetMachine& from, NetMachine& to, const std::vector<NetMachine*>& running) {
  const uint32_t target = to.Id();
  const int before = to.Received(kMarkerId);
  if (from.Use()->Send(target, kMarkerId, nullptr, 0, nullptr, true, true, false) != 0) return false;
  if (!PumpUntil([&] { return to.Received(kMarkerId) > before; }, [&] { UpdateAll(running); })) return false;
  to.got.erase(std::remove_if(to.got.begin(), to.got.end(), [](const NetMachine::Got& g) { return g.id == kMarkerId; }),
               to.got.end());
  return true;
}
