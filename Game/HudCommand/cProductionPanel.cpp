/*
 * Keeps a row of slot buttons, a progress bar and a waiting count in step with the queue of the
 * building it is attached to. SetBuilding attaches or detaches the one instance; from then on each
 * Update runs UpdateContent, which reads the queue afresh and either hides the strip or refills
 * it. What is already drawn is remembered in m_slotKind, m_slotId, m_shownFill and m_shownWaiting,
 * so unchanged parts are left alone. Clicks come back through OnSlotClick with a child index,
 * which CancelSlot turns into a queue position.
 */
#include "Game/HudCommand/cProductionPanel.h"

#include <cstdio>
#include <cstring>

#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/GameData/cTech.h"
#include "Game/GameData/cTechManager.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cFloatingText.h"
#include "Game/HudCommand/CommandActions.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/GameData/SpellManager.h"
#include "Game/Sound/cvqrSoundManager.h"

namespace {

const int32_t kEveryState = 255;

}  // namespace

void cProductionPanel::SetBuilding(cBuildingInstance* building) {
  // Nothing to detach before the first selection made the strip.
  if (!building && !PeekInstance()) return;
  if (cProductionPanel* strip = GetInstance()) strip->AttachToObject(building);
}

// Works out whole percent first and then scales to the bar, in 64 bits so that the multiplication
// by 100 cannot overflow. With total 20000 and left 15000 the progress is 25 and the width 25 * 46
// / 100 = 11. A left above total gives a negative progress, clamped to 0, and a positive total
// yields at least 1 pixel, so an item just begun already shows.
int16_t cProductionPanel::FillWidth(int32_t total, int32_t left) {
  if (total <= 0) return 0;
  int64_t progress = (static_cast<int64_t>(total) - left) * 100 / total;
  if (progress < 0) progress = 0;
  if (progress > 100) progress = 100;
  const int64_t width = progress * kBarWidth / 100;
  return static_cast<int16_t>(width < 1 ? 1 : width);
}

cProductionPanel::cProductionPanel()
    : cAttachedPanel(kWidth, kHeight, static_cast<cMapObjectActiveInstance*>(nullptr), kAnchor) {
  m_skin = cFloatingManager::GetInstance()->LoadTexture("VQR Skin1.tga");
  SetImage(m_skin, 326, command::LocalRace() == 0 ? 2 : 82, 395, 79, kImageBase, 255, 0, 0, kWidth, kHeight);
  for (int slot = 0; slot < kSlots; ++slot) {
    // The first slot stands apart at x 6; the others follow edge to edge at 79, 131, 183 and 235.
    const int16_t x = slot == 0 ? 6 : static_cast<int16_t>(79 + kSlotSize * (slot - 1));
    auto* button = new cFloatingButton(PackPosition(x, 5), kSlotSize, kSlotSize);
    button->m_clickCallback = OnSlotClick;
    button->m_visible = 0;
    m_slotButtons[slot] = AddChild(button);
  }
  auto* frame = new cFloatingGraphic(PackPosition(9, 52), kBarWidth, kBarHeight);
  frame->SetImage(m_skin, 643, 796, kBarWidth, kBarHeight, kImageBase, 255, 0, 0, kBarWidth, kBarHeight);
  frame->m_visible = 0;
  m_frameIndex = AddChild(frame);
  auto* fill = new cFloatingGraphic(PackPosition(9, 52), kBarWidth, kBarHeight);
  fill->m_visible = 0;
  m_fillIndex = AddChild(fill);
  m_moreIndex = AddChild(new cFloatingText(PackPosition(285, 34), 100, 40, 5, ""));
  SetPriority(kPriority);
  Hide();
}

cProductionPanel::~cProductionPanel() { ForgetInstance(this); }

void cProductionPanel::OnClose() { DestroyInstance(); }

cBuildingInstance* cProductionPanel::Building() const {
  if (m_attachment != kAttachObject) return nullptr;
  return dynamic_cast<cBuildingInstance*>(AttachedObject());
}

// The base call comes first because UpdateContent finds its building through the attachment.
// UpdateContent then decides between Show and Hide, so attaching a building with an empty queue
// leaves the strip hidden.
void cProductionPanel::AttachToObject(cMapObjectActiveInstance* object) {
  cAttachedPanel::AttachToObject(object);
  m_alignment = 0;
  if (object)
    UpdateContent();
  else
    Hide();
}

// Refuses to show without a building that has something queued, so a Show call from elsewhere
// cannot bring up an empty strip.
void cProductionPanel::Show() {
  const cBuildingInstance* building = Building();
  if (building && building->m_production.GetItemCount() > 0) cAttachedPanel::Show();
}

void cProductionPanel::Update(uint32_t now) {
  if (m_attachment == kAttachNone) return;
  UpdateContent();
  cAttachedPanel::Update(now);
}

void cProductionPanel::SetSlotIcon(int slot, int32_t kind, int32_t id) {
  auto* button = static_cast<cFloatingButton*>(m_children[m_slotButtons[slot]]);
  button->m_visible = 1;
  // Visibility is set before this test because a slot hidden by a shorter queue still remembers
  // its item. The pair is stored at the end, after the picture was set, so an item whose type was
  // not found is looked up again at the next update.
  if (m_slotKind[slot] == kind && m_slotId[slot] == id) return;
  if (kind == cProductionInfo::ITEM_UNIT) {
    const auto* type = dynamic_cast<const cMapObjectActive*>(
        cActiveObjectManager::GetInstance()->GetTypeById(static_cast<int16_t>(id)));
    // An unknown type keeps what the slot showed.
    if (!type) return;
    button->SetImage(type->m_portrait, type->m_portraitX, type->m_portraitY, 64, 64, kEveryState, 255, 4, 4, 44, 44);
  } else if (kind == cProductionInfo::ITEM_TECH) {
    const cTech* tech = cTechManager::GetInstance()->GetTechById(id);
    if (!tech) return;
    button->SetImage(tech->m_portrait, tech->m_portraitX, tech->m_portraitY, 64, 64, kEveryState, 255, 0, 0, kSlotSize,
                     kSlotSize);
    // Level 1 takes the badge at y 181 of the skin and each further level the one 22 lower; level
    // 0 has none.
    if (tech->m_level > 0)
      button->AddImage(m_skin, 988, static_cast<int16_t>(159 + 22 * tech->m_level), 26, 18, kEveryState, 255, 23, 31,
                       26, 18);
  } else if (kind == cProductionInfo::ITEM_SPELL) {
    const cSpellDefinition* spell = SpellManager::GetInstance()->GetSpell(id);
    if (!spell) return;
    button->SetImage(spell->Icon, spell->IconX, spell->IconY, 64, 64, kEveryState, 255, 0, 0, kSlotSize, kSlotSize);
  } else {
    return;
  }
  m_slotKind[slot] = kind;
  m_slotId[slot] = id;
}

void cProductionPanel::UpdateContent() {
  const cBuildingInstance* building = Building();
  if (!building) return;
  const cProductionInfo& queue = building->m_production;
  const int16_t count = queue.GetItemCount();
  if (count <= 0) {
    Hide();
    return;
  }
  Show();
  for (int slot = 0; slot < kSlots; ++slot) {
    if (slot < count) {
      const cProductionInfo::Item* item = queue.GetItem(static_cast<int16_t>(slot));
      SetSlotIcon(slot, item->kind, item->id);
    } else {
      m_children[m_slotButtons[slot]]->m_visible = 0;
    }
  }
  cFloatingObject* frame = m_children[m_frameIndex];
  cFloatingObject* fill = m_children[m_fillIndex];
  const int16_t width = queue.m_active ? FillWidth(queue.m_totalTime, queue.m_timeLeft) : 0;
  frame->m_visible = fill->m_visible = queue.m_active ? 1 : 0;
  if (queue.m_active && width != m_shownFill) {
    // The fill's one piece is rewritten in place: the bar changes many times per item.
    const cFloatingImage piece = BuildFloatingImage(
        2, fill->m_resolution, PackImage(m_skin, 592, 796, kBarWidth, kBarHeight, 255, 0, 0, width, kBarHeight));
    auto* bar = static_cast<cFloatingGraphic*>(fill);
    if (bar->m_images.size() == 1)
      bar->m_images[0] = piece;
    else
      fill->SetImage(m_skin, 592, 796, kBarWidth, kBarHeight, kImageBase, 255, 0, 0, width, kBarHeight);
    m_shownFill = width;
  }
  int32_t waiting = count - kSlots;
  if (waiting > kMaxWaiting) waiting = kMaxWaiting;
  // With 7 items queued, waiting is 2 and the text "+2"; with 5 or fewer it is 0 or negative and
  // the text is empty. The starting -1 of m_shownWaiting matches a queue of 4, for which the empty
  // text made in the constructor is already right.
  if (waiting != m_shownWaiting) {
    char text[8] = "";
    if (waiting >= 1) std::snprintf(text, sizeof text, "%+d", static_cast<int>(waiting));
    static_cast<cFloatingText*>(m_children[m_moreIndex])->m_text = text;
    m_shownWaiting = waiting;
  }
}

void cProductionPanel::CancelSlot(int16_t childIndex) {
  if (!PeekInstance()) return;
  cBuildingInstance* building = PeekInstance()->Building();
  if (!building) return;
  for (int16_t slot = 0; slot < kSlots; ++slot)
    if (PeekInstance()->m_slotButtons[slot] == childIndex) {
      // A slot beyond a queue that shrank since the last update names nothing.
      if (slot < building->m_production.GetItemCount()) building->m_production.Cancel(slot);
      return;
    }
}

void cProductionPanel::OnSlotClick(int16_t id, int32_t pressed, int32_t) {
  if (pressed) {
    if (cvqrSoundManager::HasInstance())
      cvqrSoundManager::GetInstance()->PlayScreenSound(kStripClickSound, 512, 384, 1, -1);
    return;
  }
  CancelSlot(id);
}
