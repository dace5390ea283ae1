#include "Platform/dplay8/DPlay8Wire.h"

#include <cstring>

namespace dp8wire {

namespace {

// Reads fields in order; once a read runs past the end every later read fails too.
class Reader {
public:
  Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool U8(uint8_t* v) {
    if (!Need(1)) return false;
    *v = m_data[m_pos++];
    return true;
  }
  bool U16(uint16_t* v) {
    if (!Need(2)) return false;
    *v = static_cast<uint16_t>(m_data[m_pos] | (m_data[m_pos + 1] << 8));
    m_pos += 2;
    return true;
  }
  bool U32(uint32_t* v) {
    if (!Need(4)) return false;
    *v = static_cast<uint32_t>(m_data[m_pos]) | (static_cast<uint32_t>(m_data[m_pos + 1]) << 8) |
         (static_cast<uint32_t>(m_data[m_pos + 2]) << 16) |
         (static_cast<uint32_t>(m_data[m_pos + 3]) << 24);
    m_pos += 4;
    return true;
  }
  bool Guid(GUID* g) {
    if (!U32(&g->Data1) || !U16(&g->Data2) || !U16(&g->Data3) || !Need(8)) return false;
    std::memcpy(g->Data4, m_data + m_pos, 8);
    m_pos += 8;
    return true;
  }
  bool Span(size_t n, const uint8_t** at) {
    if (!Need(n)) return false;
    *at = m_data + m_pos;
    m_pos += n;
    return true;
  }
  bool Info(dp8wire::Info* info) {
    size_t start = m_pos;
    if (!U16(&info->nameUnits) || info->nameUnits > kMaxNameUnits) return false;
    if (!Span(size_t{info->nameUnits} * 2, &info->name)) return false;
    if (!U16(&info->dataSize) || info->dataSize > kMaxInfoData) return false;
    if (!Span(info->dataSize, &info->data)) return false;
    info->raw = m_data + start;
    info->rawSize = static_cast<uint16_t>(m_pos - start);
    return true;
  }
  size_t Left() const { return m_size - m_pos; }
  bool AtEnd() const { return m_pos == m_size; }

private:
  bool Need(size_t n) const { return n <= m_size - m_pos; }
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

}  // namespace

bool DecodePacket(const uint8_t* data, size_t size, Packet* out) {
  if (data == nullptr || size == 0) return false;
  Reader r(data, size);
  uint8_t kind = 0;
  r.U8(&kind);
  out->kind = static_cast<Kind>(kind);
  out->playerCount = 0;
  switch (kind) {
    case kHello: {
      uint32_t magic = 0;
      if (!r.U32(&magic) || magic != kMagic) return false;
      if (!r.U16(&out->version) || !r.Guid(&out->guid) || !r.Info(&out->info)) return false;
      break;
    }
    case kWelcome: {
      uint8_t count = 0;
      if (!r.U32(&out->id) || !r.U32(&out->hostId) || !r.U32(&out->maxPlayers) ||
          !r.Guid(&out->guid) || !r.U16(&out->sessionNameUnits))
        return false;
      if (out->sessionNameUnits > kMaxNameUnits ||
          !r.Span(size_t{out->sessionNameUnits} * 2, &out->sessionName))
        return false;
      if (!r.U8(&count) || count > kMaxPlayers) return false;
      for (int i = 0; i < count; ++i) {
        PlayerEntry& p = out->players[i];
        if (!r.U32(&p.id) || !r.U32(&p.flags) || !r.Info(&p.info)) return false;
        if (p.id == 0) return false;
      }
      out->playerCount = count;
      if (out->id == 0 || out->hostId == 0) return false;
      break;
    }
    case kRefuse:
    case kTerminate: {
      uint32_t reason = 0;
      if (!r.U32(&reason)) return false;
      out->reason = static_cast<HRESULT>(reason);
      break;
    }
    case kPlayerAdd:
    case kInfoUpdate:
      if (!r.U32(&out->id) || out->id == 0 || !r.Info(&out->info)) return false;
      break;
    case kPlayerRemove:
      if (!r.U32(&out->id) || out->id == 0) return false;
      break;
    case kSend:
    case kRelay: {
      if (!r.U32(&out->id) || !r.U8(&out->flags)) return false;
      if (kind == kRelay && out->id == 0) return false;
      size_t left = r.Left();
      if (left == 0 || left > static_cast<size_t>(kMaxPayload)) return false;
      r.Span(left, &out->payload);
      out->payloadSize = static_cast<uint32_t>(left);
      break;
    }
    case kInfo:
      if (!r.Info(&out->info)) return false;
      break;
    case kKeepAlive:
      break;
    default:
      return false;
  }
  return r.AtEnd();
}

bool IsEnumDatagram(const uint8_t* data, size_t size) {
  if (size < 4) return false;
  uint32_t magic = static_cast<uint32_t>(data[0]) | (static_cast<uint32_t>(data[1]) << 8) |
                   (static_cast<uint32_t>(data[2]) << 16) | (static_cast<uint32_t>(data[3]) << 24);
  return magic == kEnumQueryMagic || magic == kEnumResponseMagic;
}

bool DecodeEnumQuery(const uint8_t* data, size_t size, EnumQuery* out) {
  Reader r(data, size);
  uint32_t magic = 0;
  uint16_t version = 0;
  if (!r.U32(&magic) || magic != kEnumQueryMagic || !r.U16(&version) || version != kVersion)
    return false;
  if (!r.Guid(&out->application) || !r.U32(&out->token)) return false;
  return r.AtEnd();
}

bool DecodeEnumResponse(const uint8_t* data, size_t size, EnumResponse* out) {
  Reader r(data, size);
  uint32_t magic = 0;
  uint16_t version = 0;
  if (!r.U32(&magic) || magic != kEnumResponseMagic || !r.U16(&version) || version != kVersion)
    return false;
  if (!r.U32(&out->token) || !r.Guid(&out->instance) || !r.U32(&out->maxPlayers) ||
      !r.U32(&out->currentPlayers) || !r.U16(&out->sessionNameUnits))
    return false;
  if (out->sessionNameUnits > kMaxNameUnits || out->maxPlayers > kMaxPlayers ||
      out->currentPlayers > out->maxPlayers)
    return false;
  if (!r.Span(size_t{out->sessionNameUnits} * 2, &out->sessionName)) return false;
  return r.AtEnd();
}

void Writer::U16(uint16_t v) {
  m_buffer->push_back(static_cast<uint8_t>(v));
  m_buffer->push_back(static_cast<uint8_t>(v >> 8));
}

void Writer::U32(uint32_t v) {
  for (int i = 0; i < 4; ++i) m_buffer->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Writer::Guid(const GUID& g) {
  U32(g.Data1);
  U16(g.Data2);
  U16(g.Data3);
  Bytes(g.Data4, 8);
}

void Writer::Bytes(const void* data, size_t size) {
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
  if (dataSize > kMaxInfoData || data == nullptr) dataSize = 0;
  w.U16(units);
  w.Units(name, units);
  w.U16(dataSize);
  w.Bytes(data, dataSize);
}

void ReadUnits(const uint8_t* units, uint16_t count, char16_t* out, size_t outUnits) {
  if (outUnits == 0) return;
  size_t n = count < outUnits - 1 ? count : outUnits - 1;
  for (size_t i = 0; i < n; ++i)
    out[i] = static_cast<char16_t>(units[2 * i] | (units[2 * i + 1] << 8));
  out[n] = 0;
}

}  // namespace dp8wire
