// A peer object with no network behind it: it hosts, joins and finds nothing, and takes every
// send without passing it on. Doubles that watch the sends derive from it and override SendTo.
#pragma once

#include "Platform/dplay8/DPlay8.h"

class InertPeer : public IDirectPlay8Peer {
public:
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
  HRESULT SendTo(DPNID, const DPN_BUFFER_DESC*, DWORD, DWORD, void*, DPNHANDLE*, DWORD) override { return DPN_OK; }
  HRESULT SetPeerInfo(const DPN_PLAYER_INFO*, void*, DPNHANDLE*, DWORD) override { return DPN_OK; }
  HRESULT GetPeerInfo(DPNID, DPN_PLAYER_INFO*, DWORD*, DWORD) override { return E_FAIL; }
  HRESULT DestroyPeer(DPNID, const void*, DWORD, DWORD) override { return E_FAIL; }
  HRESULT TerminateSession(const void*, DWORD, DWORD) override { return E_FAIL; }
  HRESULT RegisterLobby(DPNHANDLE, IDirectPlay8LobbiedApplication*, DWORD) override { return E_FAIL; }
  HRESULT Close(DWORD) override { return DPN_OK; }
};
