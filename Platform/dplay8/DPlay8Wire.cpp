/*
 * Turns bytes from the network into checked structures and builds the same layouts for sending.
 * The decoders walk a datagram or ENet packet front to back with one reader and give false as soon
 * as a field breaks a limit. What they hand back points into the caller's buffer, so that buffer
 * must outlive the decoded result. The Writer and WriteInfo append fields in the order that the
 * decoders read them, so a change to one side needs the matching change to the other.
 */
#include "Platform/dplay8/DPlay8Wire.h"

#include "Platform/win32/ByteCursor.h"

#include <cstring>

namespace dp8wire {

namespace {

// The wire's own compound fields over the shared cursor: a GUID and a player's information.
bool ReadGuid(ByteReader& r, GUID* g) {
  // Takes 16 bytes: three little-endian integers (4 + 2 + 2), then the last 8 as they stand,
  // mirroring Writer::Guid.
  g->Data1 = r.U32();
  g->Data2 = r.U16();
  g->Data3 = r.U16();
  return r.Bytes(g->Data4, 8);
}

// Units of 16 bits, at most `max` of them, counted by the field before them.
bool ReadCountedUnits(ByteReader& r, uint16_t* units, const uint8_t** at, uint16_t max) {
  *units = r.U16();
  // The limit is tested before the span is taken, so a count of 1024 units fails here whatever
  // follows it.
  if (!r.Ok() || *units > max) return false;
  *at = r.Span(size_t{*units} * 2);
  return r.Ok();
}

bool ReadInfo(ByteReader& r, const uint8_t* data, dp8wire::Info* info) {
  const size_t start = r.Offset();
  if (!ReadCountedUnits(r, &info->nameUnits, &info->name, kMaxNameUnits)) return false;
  info->dataSize = r.U16();
  if (!r.Ok() || info->dataSize > kMaxInfoData) return false;
  info->data = r.Span(info->dataSize);
  if (!r.Ok()) return false;
  // The record's encoded bytes are kept as one range; data must be the start of the buffer that r
  // reads, since the offsets count from there.
  info->raw = data + start;
  // Fits 16 bits: the largest record is 2 + 2046 + 2 + 1024 = 3074 bytes.
  info->rawSize = static_cast<uint16_t>(r.Offset() - start);
  return true;
}

}  // namespace

bool DecodePacket(const uint8_t* data, size_t size, Packet* out) {
  if (data == nullptr || size == 0) return false;
  ByteReader r(data, size);
  const uint8_t kind = r.U8();
  out->kind = static_cast<Kind>(kind);
  out->playerCount = 0;
  switch (kind) {
    case kHello: {
      if (r.U32() != kMagic) return false;
      // The version is only stored, so a joiner with another one still decodes and the caller can
      // judge it; the search datagrams below refuse a mismatch outright.
      out->version = r.U16();
      if (!ReadGuid(r, &out->guid) || !ReadInfo(r, data, &out->info)) return false;
      break;
    }
    case kWelcome: {
      out->id = r.U32();
      out->hostId = r.U32();
      out->maxPlayers = r.U32();
      if (!ReadGuid(r, &out->guid) || !ReadCountedUnits(r, &out->sessionNameUnits, &out->sessionName, kMaxNameUnits))
        return false;
      const uint8_t count = r.U8();
      // Must come before the loop, because players has just kMaxPlayers slots.
      if (!r.Ok() || count > kMaxPlayers) return false;
      for (int i = 0; i < count; ++i) {
        PlayerEntry& p = out->players[i];
        p.id = r.U32();
        p.flags = r.U32();
        if (!ReadInfo(r, data, &p.info) || p.id == 0) return false;
      }
      // Set after every entry has decoded, so a failure midway leaves the count at 0.
      out->playerCount = count;
      if (out->id == 0 || out->hostId == 0) return false;
      break;
    }
    case kRefuse:
    case kTerminate: out->reason = static_cast<HRESULT>(r.U32()); break;
    case kPlayerAdd:
    case kInfoUpdate:
      out->id = r.U32();
      if (!r.Ok() || out->id == 0 || !ReadInfo(r, data, &out->info)) return false;
      break;
    case kPlayerRemove:
      out->id = r.U32();
      if (out->id == 0) return false;
      break;
    case kSend:
    case kRelay: {
      out->id = r.U32();
      out->flags = r.U8();
      // A zero id is accepted as the target of a send, but a relay has to name its sender.
      if (!r.Ok() || (kind == kRelay && out->id == 0)) return false;
      // The message has no length field and is whatever remains: a 10-byte packet less kind, id
      // and flags (1 + 4 + 1) carries 4 bytes.
      const size_t left = r.Left();
      if (left == 0 || left > static_cast<size_t>(kMaxPayload)) return false;
      out->payload = r.Span(left);
      out->payloadSize = static_cast<uint32_t>(left);
      break;
    }
    case kInfo:
      if (!ReadInfo(r, data, &out->info)) return false;
      break;
    case kKeepAlive: break;
    default: return false;
  }
  return r.AtEnd();
}

bool IsEnumDatagram(const uint8_t* data, size_t size) {
  if (size < 4) return false;
  const uint32_t magic = le32(data);
  return magic == kEnumQueryMagic || magic == kEnumResponseMagic;
}

bool DecodeEnumQuery(const uint8_t* data, size_t size, EnumQuery* out) {
  ByteReader r(data, size);
  if (r.U32() != kEnumQueryMagic || r.U16() != kVersion) return false;
  if (!ReadGuid(r, &out->application)) return false;
  out->token = r.U32();
  return r.AtEnd();
}

bool DecodeEnumResponse(const uint8_t* data, size_t size, EnumResponse* out) {
  ByteReader r(data, size);
  if (r.U32() != kEnumResponseMagic || r.U16() != kVersion) return false;
  out->token = r.U32();
  if (!ReadGuid(r, &out->instance)) return false;
  out->maxPlayers = r.U32();
  out->currentPlayers = r.U32();
  out->sessionNameUnits = r.U16();
  if (!r.Ok() || out->sessionNameUnits > kMaxNameUnits || out->maxPlayers > kMaxPlayers ||
      out->currentPlayers > out->maxPlayers)
    return false;
  out->sessionName = r.Span(size_t{out->sessionNameUnits} * 2);
  return r.AtEnd();
}

void Writer::U16(uint16_t v) { append_le16(*m_buffer, v); }

void Writer::U32(uint32_t v) { append_le32(*m_buffer, v); }

void Writer::Guid(const GUID& g) {
  U32(g.Data1);
  U16(g.Data2);
  U16(g.Data3);
  Bytes(g.Data4, 8);
}

void Writer::Bytes(const void* data, size_t size) {
  // Lets WriteInfo pass a null pointer along with a size of 0.
  if (size == 0) return;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  m_buffer->insert(m_buffer->end(), p, p + size);
}

void Writer::Units(const char16_t* text, uint16_t units) {
  for (uint16_t i = 0; i < units; ++i) U16(static_cast<uint16_t>(text[i]));
}

uint16_t NameUnits(const char16_t* text) {
  uint16_t n = 0;
  if (text == nullptr) return 0;
  while (n < kMaxNameUnits && text[n] != 0) ++n;
  return n;
}

void WriteInfo(Writer& w, const char16_t* name, const void* data, uint16_t dataSize) {
  uint16_t units = NameUnits(name);
  // A block over the limit is dropped whole, not cut: 1025 bytes travel as 0.
  if (dataSize > kMaxInfoData || data == nullptr) dataSize = 0;
  w.U16(units);
  w.Units(name, units);
  w.U16(dataSize);
  w.Bytes(data, dataSize);
}

void ReadUnits(const uint8_t* units, uint16_t count, char16_t* out, size_t outUnits) {
  // Without this, outUnits - 1 would wrap around to a huge size.
  if (outUnits == 0) return;
  // One unit is kept for the terminator: 10 units into room for 4 copies 3.
  size_t n = count < outUnits - 1 ? count : outUnits - 1;
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<char16_t>(le16(units + 2 * i));
  out[n] = 0;
}

std::u16string UnitsText(const uint8_t* units, uint16_t count) {
  std::u16string text(count, u'\0');
  for (uint16_t i = 0; i < count; ++i) text[i] = static_cast<char16_t>(le16(units + 2 * i));
  return text;
}

}  // namespace dp8wire
