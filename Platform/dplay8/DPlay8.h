// Our peer-to-peer session layer in the shape of DirectPlay 8: a thread pool whose work step
// is the only place the handler runs, peer objects that host, join, search and send, and
// address objects. Underneath is ENet over UDP.
//
// Sessions form a star: clients talk only to the host, which hands out player ids and relays
// every send, stamping the true sender. One reliable ordered channel carries everything;
// guaranteed sends are reliable, the rest unreliable but sequenced.
//
// Every object belongs to a DP8Machine (Platform/dplay8/DPlay8Machine.h): its clock, its
// network settings and its log. Tests run several machines in one process.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/win32/Win32Types.h"

struct DP8Machine;

#ifndef QM_GUID_DEFINED
#define QM_GUID_DEFINED
struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
inline bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
#endif

typedef DWORD DPNID;
typedef DWORD DPNHANDLE;
typedef DWORD_PTR DPNCONNECTION;

// Results.
#define DPN_OK S_OK
#define DPNSUCCESS_PENDING (static_cast<HRESULT>(0x0015800Eu))
#define DPNERR_GENERIC E_FAIL
#define DPNERR_INVALIDPARAM E_INVALIDARG
#define DPNERR_OUTOFMEMORY E_OUTOFMEMORY
#define DPNERR_UNSUPPORTED (static_cast<HRESULT>(0x80004001u))
#define DPNERR_ABORTED (static_cast<HRESULT>(0x80158030u))
#define DPNERR_ALREADYCONNECTED (static_cast<HRESULT>(0x80158050u))
#define DPNERR_ALREADYINITIALIZED (static_cast<HRESULT>(0x80158060u))
#define DPNERR_BUFFERTOOSMALL (static_cast<HRESULT>(0x80158070u))
#define DPNERR_CANTCREATEPLAYER (static_cast<HRESULT>(0x801580D0u))
#define DPNERR_CONNECTIONLOST (static_cast<HRESULT>(0x80158120u))
#define DPNERR_DOESNOTEXIST (static_cast<HRESULT>(0x80158180u))
#define DPNERR_HOSTREJECTEDCONNECTION (static_cast<HRESULT>(0x80158260u))
#define DPNERR_HOSTTERMINATEDSESSION (static_cast<HRESULT>(0x80158270u))
#define DPNERR_INVALIDAPPLICATION (static_cast<HRESULT>(0x80158300u))
#define DPNERR_INVALIDHANDLE (static_cast<HRESULT>(0x80158390u))
#define DPNERR_INVALIDHOSTADDRESS (static_cast<HRESULT>(0x801583A0u))
#define DPNERR_INVALIDPLAYER (static_cast<HRESULT>(0x80158400u))
#define DPNERR_NOCONNECTION (static_cast<HRESULT>(0x80158480u))
#define DPNERR_NOTALLOWED (static_cast<HRESULT>(0x801584C0u))
#define DPNERR_NOTHOST (static_cast<HRESULT>(0x801584D0u))
#define DPNERR_NOTREADY (static_cast<HRESULT>(0x801584E0u))
#define DPNERR_SESSIONFULL (static_cast<HRESULT>(0x80158560u))
#define DPNERR_TIMEDOUT (static_cast<HRESULT>(0x80158590u))
#define DPNERR_UNINITIALIZED (static_cast<HRESULT>(0x801585D0u))

// Handler message ids.
#define DPN_MSGID_ADD_PLAYER_TO_GROUP 0xFFFF0001u
#define DPN_MSGID_CONNECT_COMPLETE 0xFFFF0005u
#define DPN_MSGID_CREATE_GROUP 0xFFFF0006u
#define DPN_MSGID_CREATE_PLAYER 0xFFFF0007u
#define DPN_MSGID_DESTROY_GROUP 0xFFFF0008u
#define DPN_MSGID_DESTROY_PLAYER 0xFFFF0009u
#define DPN_MSGID_ENUM_HOSTS_QUERY 0xFFFF000Au
#define DPN_MSGID_ENUM_HOSTS_RESPONSE 0xFFFF000Bu
#define DPN_MSGID_HOST_MIGRATE 0xFFFF000Eu
#define DPN_MSGID_INDICATE_CONNECT 0xFFFF000Fu
#define DPN_MSGID_PEER_INFO 0xFFFF0012u
#define DPN_MSGID_RECEIVE 0xFFFF0011u
#define DPN_MSGID_REMOVE_PLAYER_FROM_GROUP 0xFFFF0013u
#define DPN_MSGID_TERMINATE_SESSION 0xFFFF0016u

// Send flags. COMPLETEONPROCESS asks for the message to leave at once ("flush now").
#define DPNSEND_SYNC 0x80000000u
#define DPNSEND_NOCOPY 0x0001u
#define DPNSEND_NOCOMPLETE 0x0002u
#define DPNSEND_COMPLETEONPROCESS 0x0004u
#define DPNSEND_GUARANTEED 0x0008u
#define DPNSEND_NONSEQUENTIAL 0x0010u
#define DPNSEND_NOLOOPBACK 0x0020u
#define DPNSEND_PRIORITY_LOW 0x0040u
#define DPNSEND_COALESCE 0x0100u

#define DPNID_ALL_PLAYERS_GROUP 0u

#define DPNSESSION_MIGRATE_HOST 0x0004u
#define DPNCONNECT_SYNC 0x80000000u
#define DPNSETPEERINFO_SYNC 0x80000000u
#define DPNINFO_NAME 0x0001u
#define DPNINFO_DATA 0x0002u
#define DPNPLAYER_LOCAL 0x0002u
#define DPNPLAYER_HOST 0x0004u
#define DPNCANCEL_CONNECT 0x0001u
#define DPNCANCEL_ENUM 0x0002u
#define DPNCANCEL_SEND 0x0004u
#define DPNCANCEL_ALL_OPERATIONS 0x8000u
#define DPNCLOSE_IMMEDIATE 0x0001u
#define DPNLOBBY_REGISTER 0x0001u
#define DPNLOBBY_UNREGISTER 0x0002u
#define DPNA_DATATYPE_STRING 0x0001u
#define DPNA_DATATYPE_DWORD 0x0002u
#define DPNA_DATATYPE_GUID 0x0003u
#define DPNA_DATATYPE_BINARY 0x0004u
#define DPNA_DATATYPE_STRING_ANSI 0x0005u
#define DPLCONNECTSETTINGS_HOST 0x0001u

// Our own: DoWork services the network and keeps what arrives for the next step, calling no
// handler. The level loader's frames use it so that a slow load drops no peer.
#define DP8WORK_SERVICE_ONLY 0x00010000u

// Address components the game uses.
#define DPNA_KEY_HOSTNAME u"hostname"
#define DPNA_KEY_PORT u"port"

extern const GUID CLSID_DirectPlay8ThreadPool;
extern const GUID CLSID_DirectPlay8Peer;
extern const GUID CLSID_DirectPlay8Address;
extern const GUID CLSID_DirectPlay8LobbiedApplication;
extern const GUID CLSID_DP8SP_MODEM;
extern const GUID CLSID_DP8SP_IPX;
extern const GUID CLSID_DP8SP_TCPIP;

typedef HRESULT (*PFNDPNMESSAGEHANDLER)(void* userContext, DWORD messageId, void* message);

struct DPN_APPLICATION_DESC {
  DWORD dwSize;
  DWORD dwFlags;
  GUID guidInstance;
  GUID guidApplication;
  DWORD dwMaxPlayers;
  DWORD dwCurrentPlayers;
  const char16_t* pwszSessionName;
  const char16_t* pwszPassword;
  void* pvReservedData;
  DWORD dwReservedDataSize;
  void* pvApplicationReservedData;
  DWORD dwApplicationReservedDataSize;
};

struct DPN_PLAYER_INFO {
  DWORD dwSize;
  DWORD dwInfoFlags;
  char16_t* pwszName;
  void* pvData;
  DWORD dwDataSize;
  DWORD dwPlayerFlags;
};

struct DPN_BUFFER_DESC {
  DWORD dwBufferSize;
  BYTE* pBufferData;
};

class IDirectPlay8Address;

struct DPNMSG_RECEIVE {
  DWORD dwSize;
  DPNID dpnidSender;
  void* pvPlayerContext;
  BYTE* pReceiveData;
  DWORD dwReceiveDataSize;
  DPNHANDLE hBufferHandle;
};
struct DPNMSG_CREATE_PLAYER {
  DWORD dwSize;
  DPNID dpnidPlayer;
  void* pvPlayerContext;
};
struct DPNMSG_DESTROY_PLAYER {
  DWORD dwSize;
  DPNID dpnidPlayer;
  void* pvPlayerContext;
  DWORD dwReason;
};
struct DPNMSG_PEER_INFO {
  DWORD dwSize;
  DPNID dpnidPeer;
  void* pvPlayerContext;
};
struct DPNMSG_HOST_MIGRATE {
  DWORD dwSize;
  DPNID dpnidNewHost;
};
struct DPNMSG_TERMINATE_SESSION {
  DWORD dwSize;
  HRESULT hResultCode;
  void* pvTerminateData;
  DWORD dwTerminateDataSize;
};
struct DPNMSG_CONNECT_COMPLETE {
  DWORD dwSize;
  DPNHANDLE hAsyncOp;
  void* pvUserContext;
  HRESULT hResultCode;
  void* pvApplicationReplyData;
  DWORD dwApplicationReplyDataSize;
  DPNID dpnidLocal;
};
struct DPNMSG_ENUM_HOSTS_QUERY {
  DWORD dwSize;
  IDirectPlay8Address* pAddressSender;
  IDirectPlay8Address* pAddressDevice;
  void* pvReceivedData;
  DWORD dwReceivedDataSize;
  DWORD dwMaxResponseDataSize;
  void* pvResponseData;
  DWORD dwResponseDataSize;
  void* pvResponseContext;
};
struct DPNMSG_ENUM_HOSTS_RESPONSE {
  DWORD dwSize;
  IDirectPlay8Address* pAddressSender;
  IDirectPlay8Address* pAddressDevice;
  const DPN_APPLICATION_DESC* pApplicationDescription;
  void* pvResponseData;
  DWORD dwResponseDataSize;
  void* pvUserContext;
  DWORD dwRoundTripLatencyMS;
};
struct DPNMSG_INDICATE_CONNECT {
  DWORD dwSize;
  void* pvUserConnectData;
  DWORD dwUserConnectDataSize;
  void* pvReplyData;
  DWORD dwReplyDataSize;
  void* pvReplyContext;
  void* pvPlayerContext;
  IDirectPlay8Address* pAddressPlayer;
  IDirectPlay8Address* pAddressDevice;
};

class IDirectPlay8Address {
public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual HRESULT SetSP(const GUID* serviceProvider) = 0;
  virtual HRESULT GetSP(GUID* serviceProvider) = 0;
  // Only "hostname" (a string) and "port" (a DWORD) mean anything to this layer; other keys
  // are kept and ignored.
  virtual HRESULT AddComponent(const char16_t* name, const void* data, DWORD dataSize, DWORD dataType) = 0;
  virtual HRESULT GetComponentByName(const char16_t* name, void* buffer, DWORD* bufferSize, DWORD* dataType) = 0;
  virtual HRESULT Duplicate(IDirectPlay8Address** copy) = 0;

protected:
  virtual ~IDirectPlay8Address() = default;
};

class IDirectPlay8ThreadPool {
public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual HRESULT Initialize(void* userContext, PFNDPNMESSAGEHANDLER handler, DWORD flags) = 0;
  virtual HRESULT Close(DWORD flags) = 0;
  // The layer never starts threads of its own: any count is accepted and the work is done
  // in DoWork alone.
  virtual HRESULT SetThreadCount(DWORD processor, DWORD threads, DWORD flags) = 0;
  // Services every peer of the machine and delivers what arrived to their handlers; returns
  // without waiting once nothing is left. A DoWork inside a handler does nothing
  // (DPNERR_NOTALLOWED). DP8WORK_SERVICE_ONLY: network only, deliveries wait.
  virtual HRESULT DoWork(DWORD allowedTimeSlice, DWORD flags) = 0;

protected:
  virtual ~IDirectPlay8ThreadPool() = default;
};

class IDirectPlay8LobbiedApplication;

class IDirectPlay8Peer {
public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual HRESULT Initialize(void* userContext, PFNDPNMESSAGEHANDLER handler, DWORD flags) = 0;
  virtual HRESULT Host(const DPN_APPLICATION_DESC* desc, IDirectPlay8Address* const* devices, DWORD deviceCount,
                       const void* security, const void* credentials, void* playerContext, DWORD flags) = 0;
  virtual HRESULT Connect(const DPN_APPLICATION_DESC* desc, IDirectPlay8Address* host, IDirectPlay8Address* device,
                          const void* security, const void* credentials, const void* userConnectData,
                          DWORD userConnectDataSize, void* playerContext, void* asyncContext, DPNHANDLE* asyncHandle,
                          DWORD flags) = 0;
  virtual HRESULT EnumHosts(const DPN_APPLICATION_DESC* desc, IDirectPlay8Address* host, IDirectPlay8Address* device,
                            const void* userData, DWORD userDataSize, DWORD enumCount, DWORD retryInterval,
                            DWORD timeOut, void* userContext, DPNHANDLE* asyncHandle, DWORD flags) = 0;
  virtual HRESULT CancelAsyncOperation(DPNHANDLE asyncHandle, DWORD flags) = 0;
  virtual HRESULT SendTo(DPNID target, const DPN_BUFFER_DESC* buffers, DWORD bufferCount, DWORD timeOut,
                         void* asyncContext, DPNHANDLE* asyncHandle, DWORD flags) = 0;
  virtual HRESULT SetPeerInfo(const DPN_PLAYER_INFO* info, void* asyncContext, DPNHANDLE* asyncHandle, DWORD flags) = 0;
  virtual HRESULT GetPeerInfo(DPNID player, DPN_PLAYER_INFO* info, DWORD* size, DWORD flags) = 0;
  virtual HRESULT DestroyPeer(DPNID player, const void* data, DWORD dataSize, DWORD flags) = 0;
  virtual HRESULT TerminateSession(const void* data, DWORD dataSize, DWORD flags) = 0;
  virtual HRESULT RegisterLobby(DPNHANDLE lobby, IDirectPlay8LobbiedApplication* application, DWORD flags) = 0;
  virtual HRESULT Close(DWORD flags) = 0;

protected:
  virtual ~IDirectPlay8Peer() = default;
};

struct DPL_CONNECTION_SETTINGS {
  DWORD dwSize;
  DWORD dwFlags;
  DPN_APPLICATION_DESC dpnAppDesc;
  IDirectPlay8Address* pdp8HostAddress;
  IDirectPlay8Address** ppdp8DeviceAddresses;
  DWORD cNumDeviceAddresses;
  char16_t* pwszPlayerName;
};

typedef HRESULT (*PFNDPLLOBBYHANDLER)(void* userContext, DWORD messageId, void* message);

#define DPL_MSGID_CONNECT 0x00000001u

// A lobby's connect notice: its connection and, when it prepared a session, the settings (valid
// only during the handler's call).
struct DPL_MESSAGE_CONNECT {
  DWORD dwSize;
  DPNHANDLE hConnectId;
  DPL_CONNECTION_SETTINGS* pdplConnectionSettings;
  void* pvLobbyConnectData;
  DWORD dwLobbyConnectDataSize;
  void* pvConnectionContext;
};

// No lobby program exists on this system: unless the machine names the lobby that started the
// process (DP8Machine::lobbyLaunch, which only tests set), Initialize delivers no connect
// notice and hands back no connection, and every call about a connection fails.
// GetConnectionSettings fills one block: the settings, then the device address pointers, then
// the player name; its addresses are copies the caller releases.
class IDirectPlay8LobbiedApplication {
public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual HRESULT Initialize(void* userContext, PFNDPLLOBBYHANDLER handler, DPNHANDLE* connection, DWORD flags) = 0;
  virtual HRESULT GetConnectionSettings(DPNHANDLE connection, DPL_CONNECTION_SETTINGS* settings, DWORD* size,
                                        DWORD flags) = 0;
  virtual HRESULT Close(DWORD flags) = 0;

protected:
  virtual ~IDirectPlay8LobbiedApplication() = default;
};

// In-process creation of one of the four classes above, belonging to the machine.
// DPNERR_INVALIDPARAM for another class or without a machine.
HRESULT DirectPlay8Create(DP8Machine* machine, const GUID& classId, void** object);
