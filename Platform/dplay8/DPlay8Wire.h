// The layer's own packets: what travels inside ENet between a client and its host, and the
// raw UDP datagrams of a session search. All fields little-endian; every length is checked
// against what arrived before anything is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/dplay8/DPlay8.h"

namespace dp8wire {

const uint32_t kMagic = 0x50444D51u;  // "QMDP": the connect data of every ENet connection
const uint16_t kVersion = 1;
const uint32_t kEnumQueryMagic = 0x51454D51u;     // "QMEQ"
const uint32_t kEnumResponseMagic = 0x52454D51u;  // "QMER"

const int kMaxPlayers = 8;
const int kMaxNameUnits = 1023;  // 16-bit units of a player or session name
const int kMaxInfoData = 1024;   // bytes of a player's data block
const int kMaxPayload = 60000;   // bytes of one message

enum Kind : uint8_t {
  kHello = 1,      // client -> host: application, version, player information
  kWelcome = 2,    // host -> client: ids, session, every admitted player
  kRefuse = 3,     // host -> client: why the joiner is not admitted
  kPlayerAdd = 4,  // host -> client
  kPlayerRemove = 5,
  kSend = 6,        // client -> host: target, flags, message
  kRelay = 7,       // host -> client: true sender, flags, message
  kInfo = 8,        // client -> host: the sender's new player information
  kInfoUpdate = 9,  // host -> client: a player's new information
  kTerminate = 10,  // host -> client: the session ends
  kKeepAlive = 11,  // either way: still here
};

const uint8_t kFlagGuaranteed = 1;

// Player information as it travels: a name and a data block, both in the sender's buffer.
struct Info {
  const uint8_t* name = nullptr;  // nameUnits 16-bit units, little-endian, no terminator
  uint16_t nameUnits = 0;
  const uint8_t* data = nullptr;
  uint16_t dataSize = 0;
  const uint8_t* raw = nullptr;  // the whole encoded record
  uint16_t rawSize = 0;
};

struct PlayerEntry {
  uint32_t id;
  uint32_t flags;  // DPNPLAYER_HOST for the host
  Info info;
};

struct Packet {
  Kind kind;
  uint32_t id = 0;      // welcome: the joiner's id; add, remove, info update: the player;
                        // send: the target; relay: the sender
  uint32_t hostId = 0;  // welcome
  uint32_t maxPlayers = 0;
  GUID guid{};  // hello: the application; welcome: the session instance
  uint16_t version = 0;
  HRESULT reason = 0;  // refuse, terminate
  uint8_t flags = 0;   // send, relay
  const uint8_t* sessionName = nullptr;
  uint16_t sessionNameUnits = 0;
  Info info;
  int playerCount = 0;
  PlayerEntry players[kMaxPlayers];
  const uint8_t* payload = nullptr;
  uint32_t payloadSize = 0;
};

// False, with the packet unusable, for anything malformed: an unknown kind, a short field,
// a length past the end, bytes left over, a count over its limit.
bool DecodePacket(const uint8_t* data, size_t size, Packet* out);

struct EnumQuery {
  GUID application;
  uint32_t token;
};
struct EnumResponse {
  uint32_t token;
  GUID instance;
  uint32_t maxPlayers;
  uint32_t currentPlayers;
  const uint8_t* sessionName;
  uint16_t sessionNameUnits;
};
bool DecodeEnumQuery(const uint8_t* data, size_t size, EnumQuery* out);
bool DecodeEnumResponse(const uint8_t* data, size_t size, EnumResponse* out);
// The first bytes say whether a datagram is ours (then it must decode) or ENet's.
bool IsEnumDatagram(const uint8_t* data, size_t size);

// Writers append to a buffer that the caller reuses.
class Writer {
public:
  explicit Writer(std::vector<uint8_t>* buffer) : m_buffer(buffer) { m_buffer->clear(); }
  void U8(uint8_t v) { m_buffer->push_back(v); }
  void U16(uint16_t v);
  void U32(uint32_t v);
  void Guid(const GUID& g);
  void Bytes(const void* data, size_t size);
  void Units(const char16_t* text, uint16_t units);  // little-endian 16-bit units

private:
  std::vector<uint8_t>* m_buffer;
};

// Player information: at most kMaxNameUnits of the name and kMaxInfoData of the data.
void WriteInfo(Writer& w, const char16_t* name, const void* data, uint16_t dataSize);
uint16_t NameUnits(const char16_t* text);  // cut to kMaxNameUnits
// A name in travelling form back to text, cut to fit and terminated.
void ReadUnits(const uint8_t* units, uint16_t count, char16_t* out, size_t outUnits);
// The whole name, as many units as were sent.
std::u16string UnitsText(const uint8_t* units, uint16_t count);

}  // namespace dp8wire
