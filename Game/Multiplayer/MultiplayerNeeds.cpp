#include "Game/Multiplayer/MultiplayerNeeds.h"

// Message sender: bundling will fill Add and Tick.
void cMessageSender::Bind(IDirectPlay8Peer* peer) { m_peer = peer; }

bool cMessageSender::Add(DPNID target, uint16_t size, const uint8_t* message, DWORD flags) {
  if (m_peer == nullptr) return false;
  DPN_BUFFER_DESC buffer;
  buffer.dwBufferSize = size;
  buffer.pBufferData = const_cast<uint8_t*>(message);
  DPNHANDLE handle = 0;
  HRESULT hr = m_peer->SendTo(target, &buffer, 1, 0, nullptr, &handle, flags);
  return SUCCEEDED(hr);
}
