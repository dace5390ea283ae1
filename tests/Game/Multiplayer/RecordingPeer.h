// A peer object that only records what is sent through it and answers each send with the
// result the test chose: the message sender's view of the network, without one.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/dplay8/DPlay8.h"

class RecordingPeer : public IDirectPlay8Peer {
public:
  struct Sent {
    DPNID target;
    DWORD flags;
    std::vector<uint8_t> bytes;
    int16_t Id() const { return bytes.size() >= 2 ? static_cast<int16_t>(bytes[0] | (bytes[1] << 8)) : -1; }
  };
  std::vector<Sent> sent;
  HRESULT answer = DPN_OK;  // what every SendTo answers

  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT Initialize(void*, PFNDPNMESSAGEHANDLER, DWORD) override { return DPN_OK; }
  HRESULT Host(const DPN_APPLICATION_DESC*, IDirectPlay8Address* const*, DWORD, const void*, const void*, void*,
               DWORD) override {
    return E_FAIL;
  }
  HRESULT Connect(const DPN_APPLICATION_DESC*, IDirectPlay8Address*, IDirectPlay8Address*, const void*, const void*,
                  const void*, DWORD, void*, void*, DPNHANDLE*, DWORD) override {
    return E_FAIL;
  }
  HRESULT EnumHosts(const DPN_APPLICATION_DESC*, IDirectPlay8Address*, IDirectPlay8Address*, const void*, DWORD, DWORD,
                    DWORD, DWORD, void*, DPNHANDLE*, DWORD) override {
    return E_FAIL;
  }
  HRESULT CancelAsyncOperation(DPNHANDLE, DWORD) override { return DPN_OK; }
  HRESULT SendTo(DPNID target, const DPN_BUFFER_DESC* buffers, DWORD count, DWORD, void*, DPNHANDLE*,
                 DWORD flags) override {
    Sent s{target, flags, {}};
    for (DWORD i = 0; i < count; ++i)
      s.bytes.insert(s.bytes.end(), buffers[i].pBufferData, buffers[i].pBufferData + buffers[i].dwBufferSize);
    if (answer == DPN_OK || answer == DPNSUCCESS_PENDING) sent.push_back(s);
    return answer;
  }
  HRESULT SetPeerInfo(const DPN_PLAYER_INFO*, void*, DPNHANDLE*, DWORD) override { return DPN_OK; }
  HRESULT GetPeerInfo(DPNID, DPN_PLAYER_INFO*, DWORD*, DWORD) override { return E_FAIL; }
  HRESULT DestroyPeer(DPNID, const void*, DWORD, DWORD) override { return E_FAIL; }
  HRESULT TerminateSession(const void*, DWORD, DWORD) override { return E_FAIL; }
  HRESULT RegisterLobby(DPNHANDLE, IDirectPlay8LobbiedApplication*, DWORD) override { return E_FAIL; }
  HRESULT Close(DWORD) override { return DPN_OK; }
};
