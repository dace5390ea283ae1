// A machine with a thread pool and a peer object whose handler records what it is told.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Platform/dplay8/DPlay8.h"
#include "TestMachines.h"

const GUID kTestApp = {0x0A0B0C0Du, 0x1111, 0x2222, {3, 4, 5, 6, 7, 8, 9, 10}};

struct Node {
  struct Received {
    DPNID sender;
    std::vector<uint8_t> bytes;
  };
  TestMachine tm;
  IDirectPlay8ThreadPool* pool = nullptr;
  IDirectPlay8Peer* peer = nullptr;
  std::vector<std::pair<DWORD, DPNID>> events;
  std::vector<Received> received;
  HRESULT terminated = 0;
  int indications = 0;
  std::function<void(DWORD)> onMessage;  // runs after the record is made

  Node() {
    DirectPlay8Create(&tm.machine, CLSID_DirectPlay8ThreadPool, reinterpret_cast<void**>(&pool));
    DirectPlay8Create(&tm.machine, CLSID_DirectPlay8Peer, reinterpret_cast<void**>(&peer));
    pool->Initialize(this, &Handler, 0);
    peer->Initialize(this, &Handler, 0);
  }
  ~Node() {
    if (peer != nullptr) {
      peer->Close(0);
      peer->Release();
    }
    pool->Close(0);
    pool->Release();
  }
  // Gone without a word: no close, so the others hear nothing.
  void Vanish() {
    peer->Release();
    peer = nullptr;
  }
  void Work() { pool->DoWork(100, 0); }
  int Count(DWORD id) const {
    int n = 0;
    for (auto& e : events) n += e.first == id;
    return n;
  }

  static HRESULT Handler(void* context, DWORD id, void* message) {
    Node* self = static_cast<Node*>(context);
    switch (id) {
      case DPN_MSGID_RECEIVE: {
        auto* m = static_cast<DPNMSG_RECEIVE*>(message);
        self->received.push_back(
            {m->dpnidSender, std::vector<uint8_t>(m->pReceiveData, m->pReceiveData + m->dwReceiveDataSize)});
        break;
      }
      case DPN_MSGID_CREATE_PLAYER:
        self->events.emplace_back(id, static_cast<DPNMSG_CREATE_PLAYER*>(message)->dpnidPlayer);
        break;
      case DPN_MSGID_DESTROY_PLAYER:
        self->events.emplace_back(id, static_cast<DPNMSG_DESTROY_PLAYER*>(message)->dpnidPlayer);
        break;
      case DPN_MSGID_TERMINATE_SESSION:
        self->terminated = static_cast<DPNMSG_TERMINATE_SESSION*>(message)->hResultCode;
        self->events.emplace_back(id, 0);
        break;
      case DPN_MSGID_INDICATE_CONNECT:
        ++self->indications;
        self->events.emplace_back(id, 0);
        break;
      default: self->events.emplace_back(id, 0); break;
    }
    if (self->onMessage) self->onMessage(id);
    return DPN_OK;
  }
};

inline IDirectPlay8Address* MakeAddress(const char* host, DWORD port) {
  IDirectPlay8Address* a = nullptr;
  DirectPlay8Create(nullptr, CLSID_DirectPlay8Address, reinterpret_cast<void**>(&a));
  a->SetSP(&CLSID_DP8SP_TCPIP);
  if (host != nullptr) {
    std::u16string wide(host, host + strlen(host));
    a->AddComponent(DPNA_KEY_HOSTNAME, wide.c_str(), static_cast<DWORD>((wide.size() + 1) * 2), DPNA_DATATYPE_STRING);
  }
  a->AddComponent(DPNA_KEY_PORT, &port, sizeof(port), DPNA_DATATYPE_DWORD);
  return a;
}

inline DPN_APPLICATION_DESC Desc(DWORD maxPlayers, const char16_t* name = u"Test Game") {
  DPN_APPLICATION_DESC d{};
  d.dwSize = sizeof(d);
  d.guidApplication = kTestApp;
  d.dwMaxPlayers = maxPlayers;
  d.pwszSessionName = name;
  return d;
}

inline void HostOn(Node& h, DWORD maxPlayers) {
  IDirectPlay8Address* device = MakeAddress(nullptr, 0);
  DPN_APPLICATION_DESC d = Desc(maxPlayers);
  ASSERT_EQ(DPN_OK, h.peer->Host(&d, &device, 1, nullptr, nullptr, nullptr, 0));
  device->Release();
  ASSERT_NE(0, h.tm.machine.listenPort);
  h.Work();
}

struct WaitContext {
  std::vector<Node*> others;
  DWORD advance = 0;  // fake milliseconds per turn for the joiner's own clock
  Node* self = nullptr;
};

inline void PumpOtherNodes(void* context) {
  auto* w = static_cast<WaitContext*>(context);
  for (Node* n : w->others) n->Work();
  if (w->self != nullptr) w->self->tm.now += w->advance;
}

// A synchronous join while the other machines keep working.
inline HRESULT Join(Node& c, Node& h, std::vector<Node*> others = {}, DWORD advance = 0) {
  WaitContext w;
  w.others = others;
  w.others.insert(w.others.begin(), &h);
  w.advance = advance;
  w.self = &c;
  c.tm.machine.waitHook = &PumpOtherNodes;
  c.tm.machine.waitHookContext = &w;
  IDirectPlay8Address* host = MakeAddress("127.0.0.1", h.tm.machine.listenPort);
  DPN_APPLICATION_DESC d = Desc(0);
  HRESULT hr =
      c.peer->Connect(&d, host, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, DPNCONNECT_SYNC);
  host->Release();
  c.tm.machine.waitHook = nullptr;
  return hr;
}

inline void WorkAll(const std::vector<Node*>& nodes) {
  for (Node* n : nodes) n->Work();
}

// What `from` sent `to` before this call has arrived once this returns true: a guaranteed
// marker sent now travels behind it on the one ordered channel between the two (through the
// host when neither is it). Runs step until the marker arrives, then takes the marker off
// `to`'s list; false when it has not come by the generous deadline.
inline bool Flushed(Node& from, Node& to, DPNID toId, const std::function<void()>& step) {
  static const char kMarker[] = "marker";
  DPN_BUFFER_DESC b;
  b.dwBufferSize = sizeof(kMarker) - 1;
  b.pBufferData = reinterpret_cast<BYTE*>(const_cast<char*>(kMarker));
  if (FAILED(from.peer->SendTo(toId, &b, 1, 0, nullptr, nullptr, DPNSEND_GUARANTEED))) return false;
  auto isMarker = [](const Node::Received& r) { return std::string(r.bytes.begin(), r.bytes.end()) == kMarker; };
  if (!PumpUntil([&] { return std::any_of(to.received.begin(), to.received.end(), isMarker); }, step)) return false;
  to.received.erase(std::find_if(to.received.begin(), to.received.end(), isMarker));
  return true;
}
