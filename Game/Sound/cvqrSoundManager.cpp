/*
 * Turns object ids, names and screen points into calls on the sound system. The event methods look
 * the object up, form a file name in that event's own buffer and mostly end in PlayWorldSound,
 * which settles the sample id, pan and volume and may refuse the sound for its place, a recent
 * repeat or fog. Sample ids are shared by file text, while the repeat guard goes by buffer
 * address. Update runs beside this: it gathers the objects that should be heard looping, adjusts
 * or stops the loops in m_loops, then starts new ones through the same PlayWorldSound.
 */
#include "Game/Sound/cvqrSoundManager.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "Framework/Base/cString.h"
#include "Framework/Services/cSoundSystem.h"
#include "Game/GameData/cArmy.h"
#include "Game/GameData/cBuilding.h"
#include "Game/Input/cInputHandler.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/Map/GridPos.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Map/cUtility.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Displays/cArmyDisplay.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cListManager.h"
#include "Game/Objects/cMapObjectActiveInstance.h"
#include "Game/Rules/ParticleRandom.h"
#include "Game/Scenario/GameMode.h"
#include "Platform/win32/Win32Time.h"

namespace {

DWORD (*s_clock)() = nullptr;
bool (*s_project)(float, float, float, int*, int*) = nullptr;
bool (*s_cellLookup)(int16_t, int16_t, GridPos*) = nullptr;

const char kArmySelectFolder[] = "Assets\\Sounds\\Armies\\Selection\\";
const char kArmyOrderFolder[] = "Assets\\Sounds\\Armies\\Order\\";
const char kArmyDeathFolder[] = "Assets\\Sounds\\Armies\\Death\\";
const char kArmyAttackFolder[] = "Assets\\Sounds\\Armies\\Attack\\";
const char kBuildingFolder[] = "Assets\\Sounds\\Buildings\\";

enum { kSampleOneShot = 5, kSampleLoop = 6, kActionDying = 5 };

bool ProjectThroughView(float x, float y, float z, int* sx, int* sy) {
  return cUtility::WorldToScreen(x, y, z, sx, sy);
}

bool CellFromHandler(int16_t sx, int16_t sy, GridPos* cell) {
  cInputHandler* handler = cInputHandler::GetCurrent();
  if (!handler) return false;
  handler->ScreenToCell(sx, sy, &cell->x, &cell->y);
  return true;
}

// Formats into a fixed buffer; false (and an empty buffer) when the name would not fit, so an
// over-long type sound name is refused rather than played cut short.
bool FormatName(char (&out)[cvqrSoundManager::kMaxFileName], const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(out, sizeof(out), format, args);
  va_end(args);
  // vsnprintf returns the length the whole text needs without its terminator, so 259 characters
  // fit the 260-byte buffer and a result of 260 already means a cut name.
  if (n < 0 || n >= static_cast<int>(sizeof(out))) {
    out[0] = '\0';
    return false;
  }
  return true;
}

cMapObjectActiveInstance* FindObject(int32_t id) {
  // Sound also plays in the front end, where no level exists.
  if (!cActiveObjectInstanceManager::HasInstance()) return nullptr;
  return cActiveObjectInstanceManager::GetInstance()->GetObject(id);
}

cSoundSystem* Sound() { return cSoundSystem::GetInstance(); }

// The cosmetic stream: which sounds play depends on what this machine's camera sees and hears,
// so their variants must not move the game's dice.
int32_t Random(int32_t a, int32_t b) { return a + particle_random::Below(b - a + 1); }

// The mask of the local side's own pair in the visibility words.
uint32_t LocalMask() {
  // Each side owns two bits: side 2 gives 3 << 4 = 0x30, and side 15 takes the top two bits, hence
  // the unsigned 3. A side outside 0 to 15 gives an empty mask.
  int16_t side = cGameMode::Get().GetLocalSide();
  if (side < 0 || side > 15) return 0;
  return 3u << (2 * side);
}

}  // namespace

void cvqrSoundManager::SetClockForTesting(DWORD (*clock)()) { s_clock = clock; }
void cvqrSoundManager::SetProjectionForTesting(bool (*project)(float, float, float, int*, int*)) {
  s_project = project;
}
void cvqrSoundManager::SetCellLookupForTesting(bool (*lookup)(int16_t, int16_t, GridPos*)) { s_cellLookup = lookup; }

uint32_t cvqrSoundManager::Now() { return s_clock ? s_clock() : timeGetTime(); }

cMapObjectActiveInstance* cvqrSoundManager::EnabledObject(int32_t id) const {
  return m_enabled ? FindObject(id) : nullptr;
}

bool cvqrSoundManager::TooSoon(uint32_t* last, int32_t pauseMs) {
  const uint32_t now = Now();
  // The unsigned difference stays right when the millisecond clock wraps. A refused call leaves
  // the stored time alone, so the pause runs from the last accepted one: with a pause of 1000,
  // calls at 5000, 5600 and 6100 are accepted, refused and accepted.
  if (now - *last < static_cast<uint32_t>(pauseMs)) return true;
  *last = now;
  return false;
}

cvqrSoundManager::cvqrSoundManager() {
  // Both tables rise from 0 at index 0 to 1 at the half range, so m_fadeX[356] is 0.5. EdgeFade
  // folds the far half of the screen back onto them.
  for (int i = 0; i <= kHalfRangeX; ++i) m_fadeX[i] = static_cast<float>(i) / kHalfRangeX;
  for (int i = 0; i <= kHalfRangeY; ++i) m_fadeY[i] = static_cast<float>(i) / kHalfRangeY;
}

cvqrSoundManager::~cvqrSoundManager() { StopLoops(); }

void cvqrSoundManager::StopLoops() {
  // The destructor comes through here too, so the sound system may already be gone; the list is
  // emptied either way.
  if (cSoundSystem::HasInstance())
    for (const Loop& loop : m_loops) Sound()->StopChannel(loop.channel, 0);
  m_loops.clear();
}

// Silences every channel, also those of one-shots that m_loops does not track. The loop list must
// go with them, or Update would go on steering channels that no longer carry its loops.
void cvqrSoundManager::StopAll() {
  if (cSoundSystem::HasInstance())
    for (int channel = 0; channel < kChannelCount; ++channel) Sound()->StopChannel(channel, 0);
  m_loops.clear();
}

float cvqrSoundManager::ScreenPan(float x, float y, float z, int32_t* screenX, int32_t* screenY) const {
  int sx = 0, sy = 0;
  // A point that cannot be projected counts as screen point 0, 0. The caller gets the unclamped
  // point, since EdgeFade needs to know how far outside the screen it lies; only the pan is
  // clamped, so x = 512 gives 0.5 and x = 1500 gives 1023/1024.
  if (!(s_project ? s_project : ProjectThroughView)(x, y, z, &sx, &sy)) sx = sy = 0;
  if (screenX) *screenX = sx;
  if (screenY) *screenY = sy;
  return static_cast<float>(std::clamp(sx, 0, 1023)) / 1024.0f;
}

float cvqrSoundManager::EdgeFade(int32_t screenX, int32_t screenY) const {
  float vertical = 0.0f, horizontal = 0.0f;
  // Shifting by 200 makes the audible band start at 0, and values past the middle are mirrored,
  // which also keeps the index inside the table. For x = 1024, u is 1224, folds to 200 and gives
  // 200/712, about 0.28; x = -200 gives u = 0 and silence.
  int32_t v = screenY + 200;
  if (v > 0 && v < kRangeY) {
    if (v > kHalfRangeY) v = kRangeY - v;
    vertical = m_fadeY[v];
  }
  int32_t u = screenX + 200;
  if (u > 0 && u < kRangeX) {
    if (u > kHalfRangeX) u = kRangeX - u;
    horizontal = m_fadeX[u];
  }
  // The weaker axis decides, so a sound far off one edge is silent however central it is on the
  // other.
  return std::min(vertical, horizontal);
}

// Gives equal texts the same id for the life of the manager. When isNew comes back true the id is
// still unknown to the sound system, and the caller has to define the sample before playing it.
int32_t cvqrSoundManager::SampleIdFor(const char* name, bool* isNew) {
  *isNew = false;
  const std::string_view key = name ? name : "";
  auto found = m_sampleIds.find(key);
  if (found != m_sampleIds.end()) return found->second;
  *isNew = true;
  const int32_t id = m_nextSampleId++;
  m_sampleIds.emplace(std::string(key), id);
  return id;
}

int32_t cvqrSoundManager::PlayWorldSound(const char* name, int32_t sampleId, float x, float y, float z, bool fade,
                                         bool loop, bool returnChannel, bool highPriority) {
  if (!m_enabled) return -1;
  if (sampleId == -1) {
    if (!name) return -1;
    bool isNew = false;
    sampleId = SampleIdFor(name, &isNew);
    // loop and highPriority count only when the name is first seen; a later call with other flags
    // plays the sample as it was defined then.
    if (isNew)
      Sound()->DefineSample(sampleId, cString(name), loop ? kSampleLoop : kSampleOneShot, highPriority ? 255 : 120, 0,
                            false);
  }
  int32_t sx = 0, sy = 0;
  const float pan = ScreenPan(x, y, z, &sx, &sy);

  // The cheap refusals come before the fog's, whose cell under the screen point costs a ray
  // through the terrain: a looping building's sound asks every frame and is mostly refused by
  // its repeat window.
  const float volume = fade ? EdgeFade(sx, sy) : 1.0f;
  if (volume <= 0.0f) return -1;
  // The address is the key. Update passes a null name for its loops, so they all share one key: a
  // second loop asked for within 180 ms of the first is refused and can be tried again in a later
  // pass.
  const uintptr_t key = reinterpret_cast<uintptr_t>(name);
  const uint32_t now = Now();
  auto entry =
      std::find_if(m_repeatGuard.begin(), m_repeatGuard.end(), [&](const RepeatEntry& e) { return e.key == key; });
  if (entry != m_repeatGuard.end() && now - entry->time < static_cast<uint32_t>(kRepeatWindowMs)) return -1;

  // Sounds under the local player's fog stay silent; a point off the map is not tested.
  GridPos cell;
  // The fog is asked for the cell seen at the sound's screen point, not for the object's own grid
  // position.
  if ((s_cellLookup ? s_cellLookup : CellFromHandler)(static_cast<int16_t>(sx), static_cast<int16_t>(sy), &cell) &&
      cMapSystem::HasInstance() && cMapSystem::GetInstance()->GetGrid(cell)) {
    const int seen = GlobalVisibilityMap::GetVisibility(cell, LocalMask());
    if (seen == 1 || seen == 2) return -1;
  }

  // The time is stamped only once every refusal is passed, so a sound dropped for its fade, its
  // repeat or the fog does not lengthen the window.
  if (entry != m_repeatGuard.end())
    entry->time = now;
  else
    m_repeatGuard.push_back({key, now});

  const int channel = Sound()->PlaySample(sampleId, 0, pan, volume);
  return returnChannel ? channel : sampleId;
}

// None of the world sounds' refusals apply here: m_enabled, the repeat window and the fog are not
// asked.
int32_t cvqrSoundManager::PlayScreenSound(const char* name, int32_t x, int32_t y, int32_t fadeControl,
                                          int32_t category) {
  if (!name) return -1;
  const float pan = x == -1 ? 0.5f : static_cast<float>(x) / 1024.0f;
  // The edge fade needs both a fadeControl of -1 and a real x. At x = 256, y = 384 the pan is 0.25
  // and the volume 456/712, about 0.64; with any other fadeControl the volume is 1.
  const float volume = (fadeControl == -1 && x != -1) ? EdgeFade(x, y) : 1.0f;
  bool isNew = false;
  const int32_t id = SampleIdFor(name, &isNew);
  const int kind = category >= 0 && category <= 6 ? category : kSampleOneShot;
  // Defined on every call: the latest caller's category applies.
  Sound()->DefineSample(id, cString(name), kind, 200, category == kVoiceCategory ? 1 : 0, false);
  return Sound()->PlaySample(id, 0, pan, volume);
}

// Defines the sample without playing it, so that Update can compare loops by sample id. For a name
// already known, loop has no effect.
int32_t cvqrSoundManager::LoadSound(const char* name, bool loop) {
  if (!name) return -1;
  bool isNew = false;
  const int32_t id = SampleIdFor(name, &isNew);
  if (isNew) Sound()->DefineSample(id, cString(name), loop ? kSampleLoop : kSampleOneShot, 120, 0, false);
  return id;
}

// The sample id wins; the channel is used only when the id is -1.
int32_t cvqrSoundManager::StopSound(int32_t sampleId, int32_t channel, int32_t fadeSeconds) {
  if (sampleId != -1)
    Sound()->StopSample(sampleId, fadeSeconds);
  else
    Sound()->StopChannel(channel, fadeSeconds);
  return 1;
}

bool cvqrSoundManager::IsPlaying(int32_t sampleId) { return sampleId != -1 && Sound()->IsSamplePlaying(sampleId); }

int32_t cvqrSoundManager::PlayAt(cMapObjectActiveInstance* object, const char* name, bool fade, bool loop, bool channel,
                                 bool high) {
  return PlayWorldSound(name, -1, object->m_position[0], object->m_position[1], object->m_position[2], fade, loop,
                        channel, high);
}

int32_t cvqrSoundManager::PlayArmyVoice(int32_t id, int32_t avoidVariant, const char* folder, const char* kind,
                                        char (&out)[kMaxFileName]) {
  cMapObjectActiveInstance* object = EnabledObject(id);
  if (!object) return -1;
  // Selection and order voices share this one pause, so an order given within a second of a
  // selection voice is silent. Returning avoidVariant lets the caller keep the variant it
  // remembers.
  if (TooSoon(&m_lastArmyVoiceTime, kArmyVoicePauseMs)) return avoidVariant;
  const auto* army = dynamic_cast<const cArmy*>(object->m_type);
  if (!army || !army->m_soundFile[0]) return -1;
  // Rolls again until the variant differs from the one to avoid; with four variants there is
  // always another, and an avoidVariant of -1 accepts the first roll. A sound file of "Knight" and
  // variant 2 would end in "SelectKnight2.wav".
  int32_t variant = Random(0, 3);
  while (variant == avoidVariant) variant = Random(0, 3);
  if (!FormatName(out, "%s%s%s%d.wav", folder, kind, army->m_soundFile, variant)) return -1;
  // Played without edge fade, so it is at full volume wherever the army stands. The result is
  // dropped: the variant is returned even when the world sound was refused.
  PlayAt(object, out, false, false, false, false);
  return variant;
}

int32_t cvqrSoundManager::PlaySelectionSound(int32_t id, int32_t avoidVariant) {
  return PlayArmyVoice(id, avoidVariant, kArmySelectFolder, "Select", m_selectionName);
}

int32_t cvqrSoundManager::PlayOrderSound(int32_t id, int32_t avoidVariant) {
  return PlayArmyVoice(id, avoidVariant, kArmyOrderFolder, "Order", m_orderName);
}

int32_t cvqrSoundManager::PlayDeathSound(int32_t id) {
  cMapObjectActiveInstance* object = EnabledObject(id);
  if (!object) return -1;
  const auto* army = dynamic_cast<const cArmy*>(object->m_type);
  if (!army || !army->m_deathSound[0]) return -1;
  // All deaths form their name in the one buffer, so when many armies fall together the repeat
  // window lets one death sound through per 180 ms.
  if (!FormatName(m_deathName, "%sDeath%s%d.wav", kArmyDeathFolder, army->m_deathSound, Random(0, 1))) return -1;
  return PlayAt(object, m_deathName, true, false, false, false);
}

int32_t cvqrSoundManager::PlayIdleSound(int32_t id, int32_t variant) {
  if (!m_enabled || !cGameMode::Get().IsRunningGame()) return -1;
  cMapObjectActiveInstance* object = FindObject(id);
  if (!object || object->m_gridPos.x < 0 || variant < 0 || variant > 2) return -1;
  const auto* display = dynamic_cast<const cArmyDisplay*>(object->m_display);
  if (!display) return -1;
  // The display's text is played as it stands, with no folder or variant added, and its own
  // address serves as the repeat key.
  const cString& name = display->m_sound[variant];
  if (name.IsEmpty() || !name.GetText()) return -1;
  return PlayAt(object, name.GetText(), true, false, false, false);
}

int32_t cvqrSoundManager::PlayWeaponSound(int32_t id, bool buildingAttack) {
  cMapObjectActiveInstance* object = EnabledObject(id);
  if (!object || !object->m_type) return -1;
  const cAttackSet& set = object->m_type->m_attacks;
  const int16_t weapon = object->m_currentAttack;
  // The index is held against both the declared count and the real size of the list, since the two
  // are separate values.
  if (weapon < 0 || weapon >= set.attackCount || static_cast<size_t>(weapon) >= set.attacks.size()) return -1;
  const cAttackDefinition& attack = set.attacks[weapon];
  // A building attack without a sound of its own falls back to the ordinary one. It still uses its
  // own buffer, so the two kinds do not hold each other back.
  const cString& sound = buildingAttack && !attack.soundB.IsEmpty() ? attack.soundB : attack.sound;
  if (sound.IsEmpty() || !sound.GetText()) return -1;
  char(&out)[kMaxFileName] = buildingAttack ? m_buildingAttackName : m_attackName;
  bool formed;
  if (attack.random_sound) {
    // Makes variant 3 rare: it needs a 0 out of nine and then a 3 out of four, about 1 in 36.
    // Variants 0 to 2 share the rest evenly.
    const int32_t roll = Random(0, 8);
    const int32_t variant = roll == 0 ? Random(0, 3) : Random(0, 2);
    formed = FormatName(out, "%s%s%d.wav", kArmyAttackFolder, sound.GetText(), variant);
  } else {
    formed = FormatName(out, "%s%s.wav", kArmyAttackFolder, sound.GetText());
  }
  if (!formed) return -1;
  return PlayAt(object, out, true, false, false, false);
}

int32_t cvqrSoundManager::PlayAttackSound(int32_t id) { return PlayWeaponSound(id, false); }
int32_t cvqrSoundManager::PlayBuildingAttackSound(int32_t id) { return PlayWeaponSound(id, true); }

int32_t cvqrSoundManager::PlayBuildingSelectSound(int32_t id, int32_t keptSampleId) {
  cMapObjectActiveInstance* object = EnabledObject(id);
  if (!object) return -1;
  if (TooSoon(&m_lastBuildingSelectTime, kBuildingSelectPauseMs)) return keptSampleId;
  const auto* type = dynamic_cast<const cBuilding*>(object->m_type);
  if (!type || !type->m_values.selectSound[0]) return -1;
  if (!FormatName(m_buildingSelectName, "%s%s", kBuildingFolder, type->m_values.selectSound)) return -1;
  // With a kept id that sample is played again and the name serves only as the repeat key; with -1
  // the id is found or made from the name. The type's text must bring its own extension, as the
  // format adds none.
  return PlayWorldSound(m_buildingSelectName, keptSampleId, object->m_position[0], object->m_position[1],
                        object->m_position[2], false, false, false, false);
}

int32_t cvqrSoundManager::PlayDestructionSound(int32_t id) {
  // The cast of a null pointer is null, so one test covers sounds being off, a missing object and
  // one that is not a building.
  auto* building = dynamic_cast<cBuildingInstance*>(EnabledObject(id));
  if (!building) return -1;
  const char* format = nullptr;
  switch (building->m_kind) {
    case 0:
    case 3: format = "%sDDestruction%d.wav"; break;
    case 1:
    case 2:
    case 4:
    case 5:
    case 7: format = "%sMDestruction%d.wav"; break;
    default: return -1;  // a mercenary camp has no destruction sound
  }
  if (FormatName(m_destructionName, format, kBuildingFolder, Random(0, 1)))
    PlayAt(building, m_destructionName, true, false, false, true);
  // The result is -1 even when the sound was played, so callers cannot follow or stop it by this
  // value.
  return -1;
}

int32_t cvqrSoundManager::PlayBuildingStateSound(int32_t id, int32_t state) {
  if (!m_enabled || state != kStateFire) return -1;
  cMapObjectActiveInstance* object = FindObject(id);
  if (!object) return -1;
  if (!FormatName(m_stateName, "%sBuildingFire.wav", kBuildingFolder)) return -1;
  // Returns a channel rather than a sample id, which is what the two methods below expect to find
  // in m_loopSound.
  return PlayAt(object, m_stateName, true, true, true, false);
}

float cvqrSoundManager::FadeAt(const cMapObjectActiveInstance* object, float* pan) const {
  int32_t sx = 0, sy = 0;
  *pan = ScreenPan(object->m_position[0], object->m_position[1], object->m_position[2], &sx, &sy);
  return EdgeFade(sx, sy);
}

// Follows the building across the screen by resetting pan and volume. m_loopSound is not written
// here: the result says which channel still plays, and -1 that none does.
int32_t cvqrSoundManager::UpdateBuildingSound(int32_t id) {
  auto* building = dynamic_cast<cBuildingInstance*>(EnabledObject(id));
  if (!building || building->m_loopSound < 0) return -1;
  float pan = 0.0f;
  const float fade = FadeAt(building, &pan);
  // Out of earshot the channel is stopped, not just turned down, so the sound has to be started
  // anew when the building comes back.
  if (fade <= 0.0f) {
    Sound()->StopChannel(building->m_loopSound, 0);
    return -1;
  }
  Sound()->SetChannelPan(building->m_loopSound, pan);
  Sound()->SetChannelVolume(building->m_loopSound, fade);
  return building->m_loopSound;
}

int32_t cvqrSoundManager::StopBuildingSound(int32_t id) {
  auto* building = dynamic_cast<cBuildingInstance*>(EnabledObject(id));
  if (building && building->m_loopSound >= 0) Sound()->StopChannel(building->m_loopSound, 0);
  return -1;
}

void cvqrSoundManager::Update(uint32_t now) {
  // The 200 ms step is longer than the 180 ms repeat window, so a loop started in one pass does
  // not block a start in the next.
  if (now - m_lastUpdateTime < static_cast<uint32_t>(kUpdateIntervalMs)) return;
  m_lastUpdateTime = now;
  if (!cGameMode::Get().IsRunningGame()) {
    StopLoops();
    return;
  }

  std::vector<Loop>& candidates = m_candidates;
  candidates.clear();
  // Sound also plays in the front end, where no level exists.
  if (cActiveObjectInstanceManager::HasInstance()) {
    const uint32_t mask = LocalMask();
    cListIterator it;
    it.Init(0, 3, -1);
    for (cMapObjectActiveInstance* object = it.First(); object; object = it.Next()) {
      // Objects off the map or dying give no candidate, which makes the pass below stop a loop
      // they still have.
      if (object->m_gridPos.x < 0 || object->m_action.action == kActionDying) continue;
      const char* loopName = object->GetLoopSound();
      if (!loopName || !loopName[0]) continue;
      if (!object->IsOnScreen() || GlobalVisibilityMap::GetVisibility(object->m_gridPos, mask) != 0) continue;
      // The channel stays -1 until the loop is really started at the end of the pass.
      candidates.push_back({object->m_id, -1, LoadSound(loopName, true)});
    }
  }

  // Entries at least the repeat window old no longer hold anything back.
  m_repeatGuard.erase(
      std::remove_if(m_repeatGuard.begin(), m_repeatGuard.end(),
                     [&](const RepeatEntry& e) { return now - e.time >= static_cast<uint32_t>(kRepeatWindowMs); }),
      m_repeatGuard.end());

  // The index moves on only past a kept loop, because erasing one brings its successor to the same
  // place.
  for (size_t i = 0; i < m_loops.size();) {
    const Loop& loop = m_loops[i];
    // The sample has to match as well as the object, so an object whose loop sound changed loses
    // the old loop here and stays a candidate for the new one.
    auto match = std::find_if(candidates.begin(), candidates.end(),
                              [&](const Loop& c) { return c.id == loop.id && c.sampleId == loop.sampleId; });
    bool keep = false;
    if (match != candidates.end()) {
      // What is left in the list afterwards is only what has no loop yet. A loop that has faded
      // out is removed too, so it is not restarted in the same pass.
      candidates.erase(match);
      if (cMapObjectActiveInstance* object = FindObject(loop.id)) {
        float pan = 0.0f;
        const float fade = FadeAt(object, &pan);
        if (fade > 0.0f) {
          Sound()->SetChannelPan(loop.channel, pan);
          Sound()->SetChannelVolume(loop.channel, fade);
          keep = true;
        }
      }
    }
    if (keep) {
      ++i;
    } else {
      Sound()->StopChannel(loop.channel, 0);
      m_loops.erase(m_loops.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }

  for (Loop& candidate : candidates) {
    // One loop per sample is enough for several objects: of two with the same file, only one
    // sounds. When its owner drops out above, the other can take over in this same pass.
    const bool playing =
        std::any_of(m_loops.begin(), m_loops.end(), [&](const Loop& l) { return l.sampleId == candidate.sampleId; });
    if (playing) continue;
    cMapObjectActiveInstance* object = FindObject(candidate.id);
    if (!object) continue;
    const int32_t channel = PlayWorldSound(nullptr, candidate.sampleId, object->m_position[0], object->m_position[1],
                                           object->m_position[2], true, true, true, false);
    if (channel >= 0) {
      candidate.channel = static_cast<int16_t>(channel);
      m_loops.push_back(candidate);
    }
    if (m_loops.size() >= static_cast<size_t>(kMaxLoops)) break;
  }
}
