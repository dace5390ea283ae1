#include "Game/GameData/cObjectStats.h"

#include "Game/GameData/StreamFields.h"

namespace {

// The ten 16-bit triples, in their stored order.
int16_t (cObjectStats::*const kShortTriples[10])[3] = {
    &cObjectStats::m_combat,     &cObjectStats::m_maxLife,     &cObjectStats::m_armor,  &cObjectStats::m_moveSpeed,
    &cObjectStats::m_leadership, &cObjectStats::m_attackSpeed, &cObjectStats::m_damage, &cObjectStats::m_range,
    &cObjectStats::m_vision,     &cObjectStats::m_maxPower,
};

void ReadFloats(cFieldReader& in, float* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = in.F32();
}

// Older files kept regeneration, life and power as whole numbers.
void ReadShortsAsFloats(cFieldReader& in, float* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = in.I16();
}

// Written for those files as they read them: whole numbers, held to 16 bits.
void WriteFloatsAsShorts(cFieldWriter& out, const float* in, int n) {
  for (int i = 0; i < n; ++i) {
    const float v = in[i];
    out.I16(!(v > -32768.0f) ? int16_t(-32768) : v >= 32767.0f ? int16_t(32767) : static_cast<int16_t>(v));
  }
}

}  // namespace

cObjectStats::cObjectStats()
    : m_combat{},
      m_maxLife{},
      m_armor{},
      m_moveSpeed{},
      m_leadership{},
      m_attackSpeed{},
      m_damage{},
      m_range{},
      m_vision{},
      m_maxPower{},
      m_powerRegen{1.0f, 1.0f, 1.0f},
      m_healthRegen{},
      m_conferredLeadership{1.0f, 1.0f, 1.0f},
      m_rangeMultiplier{1.0f, 1.0f, 1.0f},
      m_rangeAddition{},
      m_flags(0),
      m_class(0),
      m_level(0),
      m_life(0),
      m_power(0),
      m_sideLife{},
      m_sideNoticeTime{} {}

// The fields are gated as the reader gates them, so a block of any version reads back whole.
bool cObjectStats::Save(cFile& stream, int32_t version) const {
  cFieldWriter out(stream);
  for (auto triple : kShortTriples)
    for (int16_t v : this->*triple) out.I16(v);
  if (version >= 28) {
    for (float v : m_powerRegen) out.F32(v);
    for (float v : m_healthRegen) out.F32(v);
  } else {
    WriteFloatsAsShorts(out, m_powerRegen, 3);
    WriteFloatsAsShorts(out, m_healthRegen, 3);
  }
  for (float v : m_conferredLeadership) out.F32(v);
  if (version >= 17) out.U32(m_flags);
  out.I16(m_level);
  if (version >= 28) {
    out.F32(m_life);
    out.F32(m_power);
  } else {
    WriteFloatsAsShorts(out, &m_life, 1);
    WriteFloatsAsShorts(out, &m_power, 1);
  }
  if (version >= 30) out.U16(m_class);
  if (version >= 40) {
    for (float v : m_sideLife) out.F32(v);
    for (int32_t v : m_sideNoticeTime) out.I32(v);
  }
  return out.Ok();
}

bool cObjectStats::Load(cFile& stream, int32_t version) {
  if (version > kGameDataSaveVersion) return false;
  cObjectStats read = *this;
  cFieldReader in(stream);
  for (auto triple : kShortTriples)
    for (int16_t& v : read.*triple) v = in.I16();
  if (version >= 28) {
    ReadFloats(in, read.m_powerRegen, 3);
    ReadFloats(in, read.m_healthRegen, 3);
  } else {
    ReadShortsAsFloats(in, read.m_powerRegen, 3);
    ReadShortsAsFloats(in, read.m_healthRegen, 3);
  }
  ReadFloats(in, read.m_conferredLeadership, 3);
  if (version >= 17) read.m_flags = in.U32();
  read.m_level = in.I16();
  if (version >= 28) {
    read.m_life = in.F32();
    read.m_power = in.F32();
  } else {
    ReadShortsAsFloats(in, &read.m_life, 1);
    ReadShortsAsFloats(in, &read.m_power, 1);
  }
  if (version >= 30) read.m_class = in.U16();
  if (version >= 40) {
    ReadFloats(in, read.m_sideLife, 8);
    for (int32_t& v : read.m_sideNoticeTime) v = in.I32();
  }
  if (!in.Ok()) return false;
  // Neither is stored: modifications and effects rebuild them.
  for (int i = 0; i < 3; ++i) {
    read.m_rangeMultiplier[i] = 1.0f;
    read.m_rangeAddition[i] = 0.0f;
  }
  *this = read;
  return true;
}
