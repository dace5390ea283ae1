/*
 * Raises short-lived numbers over map objects for damage and for resource gains or losses. The two
 * manager calls filter out what should not be seen and then create a cDamageDisplay, keeping no
 * pointer to it. Both constructors hand their text to Build, which sizes the panel from the
 * object's model and adds the text as a child. From then on Update drives the number by the time
 * since its first update: it waits out the delay, moves and fades the text, and closes the panel
 * at the end or when the object is gone.
 */
#include "Game/Hud/HudObject.h"
#include "Game/Hud/cDamageDisplayManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/BoundingBox.h"
#include "Game/Hud/cFloatingText.h"
#include "Game/Displays/ActorMaterials.h"
#include "Game/Objects/NoticeText.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cMapObjectActiveInstance.h"
#include "Game/Rules/cMissileInstance.h"
#include "Game/Scenario/GameMode.h"

namespace {

constexpr int16_t kWidth = 70, kHeight = 20;
constexpr int16_t kOwnArmyFont = 15, kOtherArmyFont = 16, kBuildingFont = 2;
constexpr int32_t kCentred = 0x14;

const char* KindTag(int32_t kind) {
  switch (kind) {
    case 1: return "[D_GOLD]";
    case 2: return "[D_REPUTATION]";
    case 3: return "[D_BLOOD]";
    case 4: return "[D_SOUL]";
    case 10: return "[D_LEADERSHIP]";
    default: return nullptr;
  }
}

// Whether any of the object's model lies inside the main view: a number nobody can see is not
// made.
bool InView(cMapObjectActiveInstance* object) { return object && actor_touches_main_view(object->m_actor); }

// Gives 0 when there is no actor or no sphere, and Build then makes the panel 0 wide.
float BoundingRadius(const cMapObjectActiveInstance* object) {
  BoundingSphere sphere;
  return object->m_actor && object->m_actor->get_bounding_sphere(&sphere, 0) ? sphere.radius : 0.0f;
}

}  // namespace

void cDamageDisplayManager::DestroyInstance() {}

void cDamageDisplayManager::AddDamageNumber(cMapObjectActiveInstance* object, int16_t amount, float duration) {
  // The negated comparison also rejects a NaN duration. The constructor divides by the duration,
  // so it must be above 0 here.
  if (!(duration > 0.0f) || !InView(object)) return;
  new cDamageDisplay(object, amount, duration);  // the HUD owns it; it deletes itself
}

void cDamageDisplayManager::AddDamageDisplay(cMapObjectActiveInstance* object, int32_t kind, int32_t amount,
                                             float duration, float delay) {
  // InView also rejects a null object, so it has to come before the side is read below.
  if (!KindTag(kind) || !(duration > 0.0f) || !(delay >= 0.0f) || !InView(object)) return;
  if (object->m_side != cGameMode::Get().GetLocalSide()) return;
  new cDamageDisplay(object, DisplayText(kind, amount).c_str(), duration, delay);
}

std::string cDamageDisplayManager::DisplayText(int32_t kind, int32_t amount) {
  const char* tag = KindTag(kind);
  std::string text(amount < 0 ? "-" : "+");
  // Widened before the sign is dropped, since the lowest int32_t has no positive counterpart in 32
  // bits. An amount of 0 reads "+0".
  text += std::to_string(std::llabs(static_cast<long long>(amount)));
  if (tag) text += std::string(" ") + NoticeTagText(tag);
  return text;
}

// ---- One number ---------------------------------------------------------------------------------

cDamageDisplay::cDamageDisplay(cMapObjectActiveInstance* object, int16_t amount, float duration)
    : cAttachedPanel(kWidth, kHeight, object, 0),
      m_amount(amount),
      m_duration(duration),
      m_fadeRate(255.0f / duration),
      m_delay(0.0f) {
  // The longest int16_t text, "-32768", takes 7 bytes with its terminator.
  char text[8];
  std::snprintf(text, sizeof text, "%i", static_cast<int>(amount));
  Build(object, text);
}

cDamageDisplay::cDamageDisplay(cMapObjectActiveInstance* object, const char* text, float duration, float delay)
    : cAttachedPanel(kWidth, kHeight, object, 0), m_duration(duration), m_fadeRate(255.0f / duration), m_delay(delay) {
  Build(object, text);
}

// Armies get a panel twice as wide for the same radius and a font that tells the local side's from
// the others. Other objects get the building font and a random shift of the text.
void cDamageDisplay::Build(cMapObjectActiveInstance* object, const char* text) {
  m_alignment = 4;
  m_offset[0] = m_offset[1] = 0;
  int16_t font = kBuildingFont;
  if (object->m_activeKind == KIND_ARMY) {
    m_width = static_cast<int16_t>(BoundingRadius(object) * 0.8f);
    font = object->m_side == cGameMode::Get().GetLocalSide() ? kOwnArmyFont : kOtherArmyFont;
  } else {
    m_width = static_cast<int16_t>(BoundingRadius(object) * 0.4f);
    // The shift only spreads numbers apart on this screen: it draws from a local stream, so that
    // whether a number is made (each machine's view) never moves the game's dice.
    m_textOffset[0] = static_cast<int16_t>(m_textOffset[0] + MissileCosmeticRange(-20, 20));
    m_textOffset[1] = static_cast<int16_t>(m_textOffset[1] + MissileCosmeticRange(-10, 10));
  }
  m_text = new cFloatingText(PackPosition(m_textOffset[0], m_textOffset[1]), m_width, 20, font, text);
  m_text->m_justification = kCentred;
  if (cFont* f = m_text->GetFont()) m_text->m_height = static_cast<int16_t>(f->GetTextHeight(text));
  // A text that was not taken as a child is deleted here. The null pointer tells Update to skip
  // it, while the panel still runs out its time.
  if (AddChild(m_text) < 0) {
    delete m_text;
    m_text = nullptr;
  }
  SetPriority(0);
  Reproject();
}

void cDamageDisplay::Close() {
  Unregister();
  OnClose();
}

void cDamageDisplay::OnClose() { delete this; }

void cDamageDisplay::Update(uint32_t now) {
  if (m_attachment != kAttachObject) return;
  if (!HudObject(m_instanceId)) {
    Close();
    return;
  }
  // The unsigned difference is read as signed, so a clock that has gone back gives a negative
  // time, which closes the number below.
  const float elapsed = m_start ? static_cast<float>(static_cast<int32_t>(now - m_start)) : 0.0f;
  if (m_text) m_text->m_visible = elapsed >= m_delay ? 1 : 0;
  cAttachedPanel::Update(now);
  // The first update only sets the starting point, so time spent before it does not count against
  // the duration.
  if (m_start == 0) {
    m_start = now;
    return;
  }
  // Rise and fade count from the end of the delay. With a duration of 1020 the fade rate is 0.25,
  // so at t = 510 the alpha is 127 and a text that began at y 24 stands at y 8.
  const float t = elapsed - m_delay;
  if (t > 0.0f && m_text) {
    m_text->m_position =
        PackPosition(m_textOffset[0], static_cast<int16_t>(std::trunc(m_textOffset[1] - t * kRiseSpeed)));
    m_text->m_alpha = static_cast<uint8_t>(std::max(0.0f, std::trunc(255.0f - t * m_fadeRate)));
  }
  if (elapsed > m_duration + m_delay || elapsed < 0.0f) Close();
}
