// A session of machines in one benchmark process over the loopback network: a host and clients
// that found it by search and joined, each with its own context on the real clock, pumped as the
// game's main loop pumps its session. A client may reach the host through a bad line.
#pragma once

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cNetContext.h"
#include "tests/Game/Multiplayer/LossyRelay.h"

namespace bench {

struct NetBenchMachine {
  cNetContext context;
  NetDispatcher dispatcher;
  explicit NetBenchMachine(NetDispatcher d) : dispatcher(d) {
    context.Machine().loopbackOnly = true;
    context.Machine().log = [](void*, const char*) {};
    context.SetPort(0);
  }
  ~NetBenchMachine() {
    cNetContext::SetCurrent(&context);
    context.DestroyManager();
    context.DestroyPeer();
    cNetContext::SetCurrent(nullptr);
  }
  cMultiplayerManager* Use() {
    cNetContext::SetCurrent(&context);
    return cMultiplayerManager::GetInstance();
  }
  void Update() { Use()->Update(dispatcher, false); }
};

class NetBenchSession {
public:
  // A host and `clients` joined clients; with a bad line, every client reaches the host through
  // it, and it turns bad once all have joined. ready() tells whether all went well.
  NetBenchSession(NetDispatcher atHost, NetDispatcher atClients, int clients, bool badLine) {
    m_machines.push_back(std::make_unique<NetBenchMachine>(atHost));
    cConnectionSettings settings;
    settings.protocol = 3;
    cMultiplayerManager* h = Host().Use();
    if (h->Initialize(&settings, false) != 0) return;
    h->SetPlayerName("Host");
    if (!h->Host("Bench", 4) || !PumpUntil([&] { return Host().Use()->GetTableCount() == 1; })) return;
    uint16_t port = Host().context.Machine().listenPort;
    if (badLine) {
      m_relay = std::make_unique<LossyRelay>(port, 142);
      port = m_relay->Port();
    }
    settings.addressLength = 256;
    std::snprintf(settings.address, sizeof(settings.address), "127.0.0.1");
    for (int i = 0; i < clients; ++i) {
      m_machines.push_back(std::make_unique<NetBenchMachine>(atClients));
      if (!Join(*m_machines.back(), settings, port)) return;
    }
    m_ready = PumpUntil([&] {
      for (auto& m : m_machines)
        if (m->Use()->GetTableCount() != clients + 1 || !m->Use()->AllPlayersKnown()) return false;
      return true;
    });
    if (m_ready && m_relay) m_relay->SetLine(0.05, 50, 150);
  }
  bool ready() const { return m_ready; }
  NetBenchMachine& Host() { return *m_machines[0]; }
  NetBenchMachine& Client(int i) { return *m_machines[static_cast<size_t>(i) + 1]; }
  void Pump() {
    for (auto& m : m_machines) m->Update();
  }
  template <class Done>
  bool PumpUntil(Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

private:
  bool Join(NetBenchMachine& client, const cConnectionSettings& settings, uint16_t port) {
    client.context.SetPort(port);
    cMultiplayerManager* c = client.Use();
    if (c->Initialize(&settings, false) != 0) return false;
    c->SetPlayerName("Client");
    static GUID found;
    static bool any;
    any = false;
    c->Enumerate([](const cFoundSessionRecord* record, int) {
      found = record->instance;
      any = true;
    });
    if (!PumpUntil([] { return any; })) return false;
    // The synchronous connect waits: the others work meanwhile, and the joiner stays current.
    client.context.Machine().waitHook = [](void* self) {
      auto* session = static_cast<NetBenchSession*>(self);
      for (auto& m : session->m_machines)
        if (m.get() != session->m_joining) m->Update();
      session->m_joining->Use();
    };
    m_joining = &client;
    client.context.Machine().waitHookContext = this;
    const bool joined = client.Use()->Connect(found);
    client.context.Machine().waitHook = nullptr;
    return joined;
  }

  std::vector<std::unique_ptr<NetBenchMachine>> m_machines;
  std::unique_ptr<LossyRelay> m_relay;
  NetBenchMachine* m_joining = nullptr;
  bool m_ready = false;
};

}  // namespace bench
