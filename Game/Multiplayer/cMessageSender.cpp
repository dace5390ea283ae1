#include "Game/Multiplayer/cMessageSender.h"

#include "Platform/win32/LittleEndian.h"

#include <cstring>

void cMessageSender::Bind(IDirectPlay8Peer* peer, uint32_t now) {
  m_peer = peer;
  m_count = 0;
  m_fill = BUNDLE_HEAD;
  m_now = m_lastFlush = now;
}

void cMessageSender::Add(DPNID target, uint16_t size, const uint8_t* message, DWORD flags) {
  if (m_peer == nullptr || message == nullptr || size == 0) return;
  bool direct = size >= DIRECT_SIZE || (flags & DPNSEND_COMPLETEONPROCESS) != 0 || !m_gameStarted;
  bool joins = m_count == 0 || (m_target == target && m_flags == flags);
  bool fits = m_fill + 1 + size <= BUNDLE_LIMIT;
  if (direct || !joins || !fits) Flush();
  // A bundle whose flush was refused stays for the next flush; a message that may not join
  // it (another target, other flags, no room) goes on its own rather than under the bundle's
  // address or past its limit.
  if (!direct && m_count != 0 && (m_target != target || m_flags != flags || m_fill + 1 + size > BUNDLE_LIMIT))
    direct = true;
  if (direct) {
    DPN_BUFFER_DESC buffer;
    buffer.dwBufferSize = size;
    buffer.pBufferData = const_cast<uint8_t*>(message);
    DPNHANDLE handle = 0;
    m_peer->SendTo(target, &buffer, 1, 0, nullptr, &handle, flags);
    return;
  }
  m_bundle[m_fill] = static_cast<uint8_t>(size);
  std::memcpy(m_bundle + m_fill + 1, message, size);
  m_fill = static_cast<int16_t>(m_fill + 1 + size);
  ++m_count;
  m_bundle[2] = m_count;
  m_target = target;
  m_flags = flags;
}

void cMessageSender::Tick() {
  if (m_now - m_lastFlush > FLUSH_INTERVAL_MS || m_fill >= FLUSH_FILL) Flush();
}

bool cMessageSender::Flush() {
  m_lastFlush = m_now;
  if (m_count == 0) return true;
  if (m_peer == nullptr) return false;
  put_le16(m_bundle, BUNDLE_ID);
  DPN_BUFFER_DESC buffer;
  buffer.dwBufferSize = static_cast<DWORD>(m_fill);
  buffer.pBufferData = m_bundle;
  DPNHANDLE handle = 0;
  HRESULT hr = m_peer->SendTo(m_target, &buffer, 1, 0, nullptr, &handle, m_flags);
  // A player who has left can never take the bundle: keeping it would hold it for ever.
  if (hr == S_OK || hr == DPNSUCCESS_PENDING || hr == DPNERR_INVALIDPLAYER) {
    m_count = 0;
    m_fill = BUNDLE_HEAD;
    return true;
  }
  return false;
}
