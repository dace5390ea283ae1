#include "Game/Objects/cFlagInstance.h"

#include <vector>

#include "Game/GameData/StreamFields.h"
#include "Game/Objects/cFlagDisplay.h"
#include "Game/GameData/cMapObjectDisplayManager.h"
#include "Game/Map/cMapSystem.h"
#include "Game/VQRMain/Globals.h"

namespace {
void WriteText(cFieldWriter& w, const cString& text) {
  const int32_t length = text.GetLength();
  w.I16(static_cast<int16_t>(length));
  for (int32_t i = 0; i < length; ++i) w.U8(static_cast<uint8_t>(text.GetText()[i]));
}
// A length outside 0..limit is a record the flag cannot take.
bool ReadText(cFieldReader& r, cString* out) {
  const int16_t length = r.I16();
  if (!r.Ok()) return false;
  if (length < 0 || length > cFlagInstance::kMaxStoredText) {
    r.Refuse();
    return false;
  }
  std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
  if (length > 0 && !r.Bytes(buffer.data(), length)) return false;
  *out = buffer.data();
  return true;
}
}  // namespace

cFlagInstance::cFlagInstance(InstanceId id) : cMapObjectInstance(id, 0) {}

void cFlagInstance::Save(cFile& stream, int32_t version) {
  cMapObjectInstance::Save(stream, version);
  cFieldWriter w(stream);
  // A flag without an actor (in a game) writes the position it holds.
  for (float v : m_position) w.F32(v);
  w.F32(m_radius);
  w.I16(m_owner);
  w.I32(m_scope);
  WriteText(w, m_flagName);
  WriteText(w, m_script);
}

bool cFlagInstance::Load(cFile& stream, int32_t version) {
  cFieldReader r(stream);
  r.I16();  // the stored display id: a flag always shows the zone-flag display
  const int16_t x = r.I16();
  const int16_t y = r.I16();
  const int32_t id = r.I32();
  const uint8_t active = r.U8();
  const float heading = r.F32();
  const float scale = version >= 7 ? r.F32() : 1.0f;
  float position[3];
  for (float& v : position) v = r.F32();
  const float radius = r.F32();
  const int16_t owner = r.I16();
  const int32_t scope = r.I32();
  cString name, script;
  if (!ReadText(r, &name) || !ReadText(r, &script) || !r.Ok()) return false;

  cFlagDisplay* display =
      cMapObjectDisplayManager::HasInstance() ? cMapObjectDisplayManager::GetInstance()->GetFlagDisplay() : nullptr;
  if (!display) {
    StartupLogLine("WARNING: couldn't find flag display (ignoring)...\n");
    StartupLogLine("WARNING: attempted to load unknown Flag (ignoring...)\n");
    return false;
  }
  m_display = display;
  m_gridPos = GridPos(x, y);
  m_id = id;
  m_isActive = active;
  m_heading = heading;
  m_scale = scale;
  for (int i = 0; i < 3; ++i) m_position[i] = position[i];
  m_radius = radius;
  m_owner = owner;
  m_scope = scope;
  m_flagName = name;
  m_script = script;
  return true;
}
