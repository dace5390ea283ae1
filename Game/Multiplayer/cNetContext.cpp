#include "Game/Multiplayer/cNetContext.h"

#include <algorithm>

#include "Game/Multiplayer/cDirectPlayPeer.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cScenarioTransfer.h"

namespace {
cNetContext* g_current = nullptr;
}

cNetContext::cNetContext() = default;

cNetContext::~cNetContext() {
  DestroyTransfer();
  DestroyManager();
  DestroyPeer();
  if (g_current == this) g_current = nullptr;
}

cNetContext* cNetContext::GetCurrent() {
  if (g_current != nullptr) return g_current;
  static cNetContext process;
  return &process;
}

void cNetContext::SetCurrent(cNetContext* context) { g_current = context; }

cDirectPlayPeer* cNetContext::Peer() {
  if (m_peer == nullptr) {
    m_peer = new cDirectPlayPeer(this);
    m_peer->CreateObjects();
  }
  return m_peer;
}

void cNetContext::DestroyPeer() {
  cDirectPlayPeer* peer = m_peer;
  m_peer = nullptr;
  delete peer;
}

void cNetContext::ResetPeer() {
  DestroyPeer();
  Peer();
}

cMultiplayerManager* cNetContext::Manager() {
  if (m_manager == nullptr) m_manager = new cMultiplayerManager(this);
  return m_manager;
}

// The manager's last polls may still deliver to it: it stays reachable while it goes.
void cNetContext::DestroyManager() {
  delete m_manager;
  m_manager = nullptr;
}

cScenarioTransfer* cNetContext::Transfer() {
  if (m_transfer == nullptr) m_transfer = new cScenarioTransfer(this);
  return m_transfer;
}

void cNetContext::DestroyTransfer() {
  delete m_transfer;
  m_transfer = nullptr;
}

bool cNetContext::Hold(int32_t time, HeldStep run, uint32_t sender, const uint8_t* message, uint16_t size) {
  HeldMessage held{time, run, sender, size, {}};
  if (size > held.bytes.size()) return false;
  std::copy(message, message + size, held.bytes.begin());
  m_held.push_back(held);
  return true;
}

void cNetContext::ReleaseHeld(int32_t now) {
  if (m_held.empty()) return;
  // A step may hold again: the due ones leave the list, in the order they came, before any runs.
  size_t kept = 0;
  for (const HeldMessage& m : m_held) {
    if (m.time > now)
      m_held[kept++] = m;
    else
      m_releasing.push_back(m);
  }
  m_held.resize(kept);
  for (const HeldMessage& m : m_releasing) m.run(m.sender, m.bytes.data(), m.size);
  m_releasing.clear();
}
