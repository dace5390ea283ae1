// Address objects, the thread pool, the lobbied application and their creation.
#include <cstring>
#include <string>
#include <vector>

#include "Platform/dplay8/DPlay8.h"
#include "Platform/dplay8/DPlay8Machine.h"
#include "Platform/win32/RefCounted.h"
#include "Platform/dplay8/DPlay8Peer.h"

// The class ids are this layer's own values.
const GUID CLSID_DirectPlay8ThreadPool = {
    0x51DA6E01u, 0x2C3E, 0x4B7A, {0x9A, 0x11, 0x5E, 0x0C, 0x71, 0x44, 0x20, 0x01}};
const GUID CLSID_DirectPlay8Peer = {0x51DA6E02u, 0x2C3E, 0x4B7A, {0x9A, 0x11, 0x5E, 0x0C, 0x71, 0x44, 0x20, 0x02}};
const GUID CLSID_DirectPlay8Address = {0x51DA6E03u, 0x2C3E, 0x4B7A, {0x9A, 0x11, 0x5E, 0x0C, 0x71, 0x44, 0x20, 0x03}};
const GUID CLSID_DirectPlay8LobbiedApplication = {
    0x51DA6E04u, 0x2C3E, 0x4B7A, {0x9A, 0x11, 0x5E, 0x0C, 0x71, 0x44, 0x20, 0x04}};
const GUID CLSID_DP8SP_MODEM = {0x51DA6E10u, 0x2C3E, 0x4B7A, {0x9A, 0x11, 0x5E, 0x0C, 0x71, 0x44, 0x20, 0x10}};
const GUID CLSID_DP8SP_IPX = {0x51DA6E11u, 0x2C3E, 0x4B7A, {0x9A, 0x11, 0x5E, 0x0C, 0x71, 0x44, 0x20, 0x11}};
const GUID CLSID_DP8SP_TCPIP = {0x51DA6E12u, 0x2C3E, 0x4B7A, {0x9A, 0x11, 0x5E, 0x0C, 0x71, 0x44, 0x20, 0x12}};

namespace {

// Holds an optional service provider and a list of named values. Values are kept as raw byte
// copies with their type tag, so the caller's buffers may go away after AddComponent, and lookups
// compare names exactly, case included.
class AddressObject final : public win32::RefCounted<IDirectPlay8Address> {
public:
  HRESULT SetSP(const GUID* provider) override {
    if (provider == nullptr) return DPNERR_INVALIDPARAM;
    // Only TCP/IP exists here; modem and IPX sessions cannot be made.
    if (*provider != CLSID_DP8SP_TCPIP) return DPNERR_UNSUPPORTED;
    m_provider = *provider;
    m_hasProvider = true;
    return DPN_OK;
  }
  HRESULT GetSP(GUID* provider) override {
    if (provider == nullptr) return DPNERR_INVALIDPARAM;
    if (!m_hasProvider) return DPNERR_DOESNOTEXIST;
    *provider = m_provider;
    return DPN_OK;
  }
  HRESULT AddComponent(const char16_t* name, const void* data, DWORD size, DWORD type) override {
    // Null data is accepted only together with size 0, and a value may hold at most 4096 bytes.
    if (name == nullptr || (data == nullptr && size != 0) || size > 4096) return DPNERR_INVALIDPARAM;
    // A DWORD value has to be exactly four bytes, so that a reader which finds this type can copy
    // it straight into a DWORD.
    if (type == DPNA_DATATYPE_DWORD && size != sizeof(DWORD)) return DPNERR_INVALIDPARAM;
    if (type == DPNA_DATATYPE_STRING) {
      // A string's size counts its terminator: it must end in one.
      if (size < 2 || size % 2 != 0) return DPNERR_INVALIDPARAM;
      // The terminator is tested byte by byte, so the data needs no char16_t alignment. For u"lan"
      // the size is 8 and bytes 6 and 7 must be zero; size 2 is the empty string.
      const uint8_t* b = static_cast<const uint8_t*>(data);
      if (b[size - 1] != 0 || b[size - 2] != 0) return DPNERR_INVALIDPARAM;
    }
    std::u16string key(name);
    // Adding a name again replaces its type and value in place, which keeps one entry per name and
    // lets GetComponentByName stop at the first match.
    for (auto& c : m_components)
      if (c.key == key) {
        c.type = type;
        c.value.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        return DPN_OK;
      }
    Component c;
    c.key = key;
    c.type = type;
    c.value.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    m_components.push_back(std::move(c));
    return DPN_OK;
  }
  HRESULT GetComponentByName(const char16_t* name, void* buffer, DWORD* size, DWORD* type) override {
    if (name == nullptr || size == nullptr || type == nullptr) return DPNERR_INVALIDPARAM;
    for (auto& c : m_components) {
      if (c.key != name) continue;
      *type = c.type;
      // The type has already been written at this point, so a caller with a null or short buffer
      // learns both type and size. Asking for a DWORD with *size 2 gives DPNERR_BUFFERTOOSMALL and
      // *size 4.
      if (buffer == nullptr || *size < c.value.size()) {
        *size = static_cast<DWORD>(c.value.size());
        return DPNERR_BUFFERTOOSMALL;
      }
      if (!c.value.empty()) std::memcpy(buffer, c.value.data(), c.value.size());
      *size = static_cast<DWORD>(c.value.size());
      return DPN_OK;
    }
    return DPNERR_DOESNOTEXIST;
  }
  // The copy takes over provider and components by value, so later changes to one object do not
  // show in the other.
  HRESULT Duplicate(IDirectPlay8Address** copy) override {
    if (copy == nullptr) return DPNERR_INVALIDPARAM;
    AddressObject* a = new AddressObject;
    a->m_provider = m_provider;
    a->m_hasProvider = m_hasProvider;
    a->m_components = m_components;
    *copy = a;
    return DPN_OK;
  }

private:
  ~AddressObject() override = default;
  struct Component {
    std::u16string key;
    DWORD type = 0;
    std::vector<uint8_t> value;
  };
  GUID m_provider{};
  bool m_hasProvider = false;
  std::vector<Component> m_components;
};

// Gates the machine's work step behind Initialize. Peers call their own handlers, so the one
// passed here is checked for null but not stored, and after Close the pool can be initialized
// again.
class ThreadPoolObject final : public win32::RefCounted<IDirectPlay8ThreadPool> {
public:
  explicit ThreadPoolObject(DP8Machine* machine) : m_machine(machine) {}
  HRESULT Initialize(void*, PFNDPNMESSAGEHANDLER handler, DWORD) override {
    if (handler == nullptr) return DPNERR_INVALIDPARAM;
    if (m_initialized) return DPNERR_ALREADYINITIALIZED;
    m_initialized = true;
    return DPN_OK;
  }
  HRESULT Close(DWORD) override {
    if (!m_initialized) return DPNERR_UNINITIALIZED;
    m_initialized = false;
    return DPN_OK;
  }
  HRESULT SetThreadCount(DWORD, DWORD, DWORD) override { return m_initialized ? DPN_OK : DPNERR_UNINITIALIZED; }
  // The time slice is ignored; the flags go through to the machine, which services its peers and
  // answers DPNERR_NOTALLOWED when called from inside a handler.
  HRESULT DoWork(DWORD, DWORD flags) override {
    if (!m_initialized) return DPNERR_UNINITIALIZED;
    return m_machine->DoWork(flags);
  }

private:
  ~ThreadPoolObject() override = default;
  DP8Machine* m_machine;
  bool m_initialized = false;
};

// Plays the application's side of a lobby launch, using the settings the machine points to. Unlike
// the thread pool it accepts a null machine, which then behaves as if no lobby had started the
// process.
class LobbiedApplicationObject final : public win32::RefCounted<IDirectPlay8LobbiedApplication> {
public:
  explicit LobbiedApplicationObject(DP8Machine* machine) : m_machine(machine) {}
  HRESULT Initialize(void* context, PFNDPLLOBBYHANDLER handler, DPNHANDLE* connection, DWORD) override {
    if (handler == nullptr) return DPNERR_INVALIDPARAM;
    // Cleared before the early return below, so that without a lobby the caller reads connection
    // 0.
    if (connection != nullptr) *connection = 0;
    if (m_machine == nullptr || m_machine->lobbyLaunch == nullptr) return DPN_OK;
    // The lobby that started the process connects while the application registers, as the
    // game expects: its notice arrives inside this call.
    m_machine->lobbyConnection = kConnection;
    // Both the machine's and the caller's handle are set before the handler runs, because the
    // handler may already pass the connection to GetConnectionSettings or RegisterLobby.
    if (connection != nullptr) *connection = kConnection;
    DPL_MESSAGE_CONNECT notice{};
    notice.dwSize = sizeof(notice);
    notice.hConnectId = kConnection;
    notice.pdplConnectionSettings = const_cast<DPL_CONNECTION_SETTINGS*>(m_machine->lobbyLaunch);
    handler(context, DPL_MSGID_CONNECT, &notice);
    return DPN_OK;
  }
  // Meant to be called twice: first with null settings or a short size to learn the bytes needed,
  // then with a block of that size. One flat block holds the structure, the device pointers, the
  // player name and the session name, in that order.
  HRESULT GetConnectionSettings(DPNHANDLE connection, DPL_CONNECTION_SETTINGS* settings, DWORD* size, DWORD) override {
    if (size == nullptr) return DPNERR_INVALIDPARAM;
    if (connection == 0 || m_machine == nullptr || m_machine->lobbyLaunch == nullptr ||
        connection != m_machine->lobbyConnection)
      return DPNERR_INVALIDHANDLE;
    const DPL_CONNECTION_SETTINGS& from = *m_machine->lobbyLaunch;
    const DWORD devices = from.ppdp8DeviceAddresses != nullptr ? from.cNumDeviceAddresses : 0;
    const char16_t* sessionName = from.dpnAppDesc.pwszSessionName;
    const size_t nameUnits = TextUnits(from.pwszPlayerName);
    const size_t sessionUnits = TextUnits(sessionName);
    const size_t devicesAt = sizeof(DPL_CONNECTION_SETTINGS);
    // The pointers come before the texts so that they stay aligned behind the structure. With
    // 8-byte pointers, one device and the player name u"Ann", the name starts 8 bytes after the
    // structure and the session name another 8 bytes on.
    const size_t nameAt = devicesAt + devices * sizeof(IDirectPlay8Address*);
    const size_t sessionAt = nameAt + nameUnits * sizeof(char16_t);
    const size_t needed = sessionAt + sessionUnits * sizeof(char16_t);
    if (settings == nullptr || *size < needed) {
      *size = static_cast<DWORD>(needed);
      return DPNERR_BUFFERTOOSMALL;
    }
    // The structure copy that follows brings the flags and numbers over, but also the lobby's own
    // pointers. The rest of the method replaces those pointers one by one; a pointer field added
    // to the structure needs the same treatment here.
    uint8_t* block = reinterpret_cast<uint8_t*>(settings);
    *settings = from;
    settings->dwSize = sizeof(DPL_CONNECTION_SETTINGS);
    settings->pdp8HostAddress = nullptr;
    if (from.pdp8HostAddress != nullptr) from.pdp8HostAddress->Duplicate(&settings->pdp8HostAddress);
    settings->cNumDeviceAddresses = devices;
    settings->ppdp8DeviceAddresses =
        devices != 0 ? reinterpret_cast<IDirectPlay8Address**>(block + devicesAt) : nullptr;
    for (DWORD i = 0; i < devices; ++i) {
      // A missing device address keeps its slot as null, so the indexes match the lobby's list.
      // The slot is cleared first because the caller's block may hold anything.
      settings->ppdp8DeviceAddresses[i] = nullptr;
      if (from.ppdp8DeviceAddresses[i] != nullptr)
        from.ppdp8DeviceAddresses[i]->Duplicate(&settings->ppdp8DeviceAddresses[i]);
    }
    // The block owns its texts: the caller keeps it after the lobby's own is gone.
    settings->pwszPlayerName = nullptr;
    if (nameUnits != 0) {
      settings->pwszPlayerName = reinterpret_cast<char16_t*>(block + nameAt);
      std::memcpy(settings->pwszPlayerName, from.pwszPlayerName, nameUnits * sizeof(char16_t));
    }
    settings->dpnAppDesc.pwszSessionName = nullptr;
    if (sessionUnits != 0) {
      auto* copy = reinterpret_cast<char16_t*>(block + sessionAt);
      std::memcpy(copy, sessionName, sessionUnits * sizeof(char16_t));
      settings->dpnAppDesc.pwszSessionName = copy;
    }
    // The password and the reserved data have no place in the block, so their pointers are cleared
    // instead of being left aimed at the lobby's memory.
    settings->dpnAppDesc.pwszPassword = nullptr;
    settings->dpnAppDesc.pvReservedData = nullptr;
    settings->dpnAppDesc.dwReservedDataSize = 0;
    settings->dpnAppDesc.pvApplicationReservedData = nullptr;
    settings->dpnAppDesc.dwApplicationReservedDataSize = 0;
    *size = static_cast<DWORD>(needed);
    return DPN_OK;
  }
  HRESULT Close(DWORD) override { return DPN_OK; }

private:
  ~LobbiedApplicationObject() override = default;
  // Characters with the terminator; 0 for no text.
  static size_t TextUnits(const char16_t* text) {
    if (text == nullptr) return 0;
    size_t n = 0;
    while (text[n] != 0) ++n;
    // u"Ann" gives 4 and an empty text gives 1, so an empty name still gets a pointer to its
    // terminator, while a null name takes no room and stays null.
    return n + 1;
  }
  static constexpr DPNHANDLE kConnection = 0x4C0B0001u;
  DP8Machine* m_machine;
};

}  // namespace

// Each object is cast to its interface before it becomes a void pointer, because the caller casts
// back to that interface and a void pointer cannot adjust for a base class. On failure *object is
// null, provided object itself is not.
HRESULT DirectPlay8Create(DP8Machine* machine, const GUID& classId, void** object) {
  if (object == nullptr) return DPNERR_INVALIDPARAM;
  *object = nullptr;
  if (classId == CLSID_DirectPlay8Address) {
    *object = static_cast<IDirectPlay8Address*>(new AddressObject);
    return DPN_OK;
  }
  if (classId == CLSID_DirectPlay8LobbiedApplication) {
    *object = static_cast<IDirectPlay8LobbiedApplication*>(new LobbiedApplicationObject(machine));
    return DPN_OK;
  }
  // The checks are in this order because addresses and the lobbied application work without a
  // machine; the thread pool and the peer use theirs without testing it.
  if (machine == nullptr) return DPNERR_INVALIDPARAM;
  if (classId == CLSID_DirectPlay8ThreadPool) {
    *object = static_cast<IDirectPlay8ThreadPool*>(new ThreadPoolObject(machine));
    return DPN_OK;
  }
  if (classId == CLSID_DirectPlay8Peer) {
    *object = static_cast<IDirectPlay8Peer*>(new DP8PeerObject(machine));
    return DPN_OK;
  }
  return DPNERR_INVALIDPARAM;
}
