/*
 * Owns the parts one machine needs for a network session and says which machine is current. The
 * peer, manager and transfer are made on first use and live until their destroy call; each is
 * given this context, through which it finds the others. Timed messages that came early wait in a
 * list, their bytes in one pool, until ReleaseHeld runs the due ones. Words for a level that is
 * still awaited are kept apart until they are taken.
 */
#include "Game/Multiplayer/cNetContext.h"

#include <algorithm>

#include "Game/Multiplayer/cDirectPlayPeer.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cScenarioTransfer.h"

namespace {
cNetContext* g_current = nullptr;
}

cNetContext::cNetContext() = default;

// The peer goes after the manager, whose last polls may still need it. A context that is current
// stays so until all three are gone, so GetCurrent does not fall back to the process's own
// meanwhile.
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
    // Stored before CreateObjects runs, so that a call to Peer from inside it gets this wrapper
    // instead of making a second.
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
  if (size > MAX_HELD_SIZE) return false;
  m_held.push_back({time, run, sender, size, static_cast<uint32_t>(m_heldBytes.size())});
  m_heldBytes.insert(m_heldBytes.end(), message, message + size);
  return true;
}

bool cNetContext::KeepForLevel(uint32_t sender, const uint8_t* message, uint16_t size) {
  if (!m_awaitingLevel || m_awaitingBytes + size > MAX_AWAITING_BYTES) return false;
  m_awaiting.push_back({sender, std::vector<uint8_t>(message, message + size)});
  m_awaitingBytes += size;
  return true;
}

std::vector<cNetContext::AwaitingWord> cNetContext::TakeWordsForLevel() {
  std::vector<AwaitingWord> words;
  words.swap(m_awaiting);
  m_awaitingBytes = 0;
  m_awaitingLevel = false;
  return words;
}

bool cNetContext::LatestHeldTime(int32_t* time) const {
  if (m_held.empty()) return false;
  int32_t latest = m_held.front().time;
  for (const HeldMessage& m : m_held) latest = std::max(latest, m.time);
  *time = latest;
  return true;
}

void cNetContext::ReleaseHeld(int32_t now) {
  if (m_held.empty()) return;
  // A step may hold again: the due ones leave the list, in the order they came, before any runs.
  size_t kept = 0;
  m_keptBytes.clear();
  m_releasingBytes.clear();
  // With now at 5 and three 10-byte messages timed 5, 9 and 3, the first and third move to the
  // releasing pool at 0 and 10; the second stays, its offset changed from 10 to 0.
  for (HeldMessage m : m_held) {
    const uint8_t* bytes = m_heldBytes.data() + m.at;
    std::vector<uint8_t>& pool = m.time > now ? m_keptBytes : m_releasingBytes;
    const uint32_t at = static_cast<uint32_t>(pool.size());
    pool.insert(pool.end(), bytes, bytes + m.size);
    m.at = at;
    if (m.time > now)
      m_held[kept++] = m;
    else
      m_releasing.push_back(m);
  }
  m_held.resize(kept);
  m_heldBytes.swap(m_keptBytes);
  for (const HeldMessage& m : m_releasing) m.run(m.sender, m_releasingBytes.data() + m.at, m.size);
  m_releasing.clear();
}
