/*
 * Collects timed notices for the local player and shows them through widgets made once in the
 * constructor. The static Add calls pass through Posting, which refuses them outside a running,
 * undecided game, and then store entries with their start and end times in the lists. Update drops
 * expired entries from the front of each list and refills the fixed widgets from what remains, so
 * posting and clearing never touch the text widgets directly. Entries within a list share one
 * lifetime, which is why the front one is the first to expire. Clicks on the icons move the view
 * to a notice's place or open the objectives screen.
 */
#include "Game/Hud/cNotificationPanel.h"

#include <algorithm>
#include <cstring>

#include "Framework/Text/cTextLibrary.h"
#include "Game/Armies/ArmyGarrisonBuilding.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Hud/HudObject.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cFloatingText.h"
#include "Game/InGame/cObjectivesMenu.h"
#include "Game/Input/cInputHandler.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/KindCast.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Sound/cvqrSoundManager.h"
#include "Platform/win32/Win32Time.h"

namespace {

// The line widgets' fonts, and the skin pieces of "VQR Skin1.tga".
constexpr int16_t kLineFont = 10, kHeadingFont = 12, kObjectiveFont = 15;
constexpr int16_t kLineX = 40, kIconX = 10, kBaseY = 500, kRowHeight = 22;
constexpr int16_t kIconSkinX[4] = {749, 772, 795, 818};
constexpr int16_t kLineIconSkinY = 958, kClearSkinY = 935;
constexpr int16_t kObjectiveSkinSize = 35;

// Clock values compare by their signed difference, so that the 49-day wrap of the system timer
// does not end every notice at once.
bool Later(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) > 0; }

void PlaySound(const char* name) {
  if (cvqrSoundManager::HasInstance()) cvqrSoundManager::GetInstance()->PlayScreenSound(name, -1, -1, -1, -1);
}

// Taking the array by reference ties the copy to buffers of exactly kNoticeTextSize; a null text
// becomes an empty one.
void CopyText(char (&out)[kNoticeTextSize], const char* text) { CopyCaption(out, kNoticeTextSize, text ? text : ""); }

// States 0 to 3 become the image bits 1, 2, 4 and 8, each with its own skin column from
// kIconSkinX.
void SetFourStates(cFloatingButton* button, int16_t skin, int16_t skinY) {
  for (int state = 0; state < 4; ++state)
    button->SetImage(skin, kIconSkinX[state], skinY, 22, 22, static_cast<int16_t>(1 << state), 255, 0, 0, 22, 22);
}

int32_t TextWidth(cFont* font, const char* text) { return font ? font->GetTextWidth(text) : 0; }

// A live object of the local side, or null.
cMapObjectActiveInstance* LocalObject(int32_t id) {
  cMapObjectActiveInstance* object = HudObject(id);
  if (!object || !object->m_isActive || object->m_side != cGameMode::Get().GetLocalSide()) return nullptr;
  return object;
}

// A cell is 60 world units wide, so cell (10, 5) is looked at from x 600, y 300, with the height
// taken from the map. Without a current input handler nothing happens.
void LookAtCell(GridPos cell) {
  cInputHandler* input = cInputHandler::GetCurrent();
  if (!input) return;
  const float point[3] = {cell.x * 60.0f, cell.y * 60.0f,
                          static_cast<float>(cMapSystem::GetInstance()->GetGridHeight(cell.x, cell.y))};
  input->LookAt(point);
}

void OpenObjectives() {
  // The screen ignores an opening while it is open.
  if (cObjectivesMenu* screen = cObjectivesMenu::GetInstance()) screen->Show();
}

}  // namespace

void cNotificationPanel::ShowInstance() {
  if (cNotificationPanel* panel = GetInstance()) panel->Show();
}

void cNotificationPanel::HideInstance() {
  if (cNotificationPanel* panel = GetInstance()) panel->Hide();
}

cNotificationPanel::cNotificationPanel() : cFloatingPanel(PackPosition(0, -768), 512, 768, 9) {
  m_skin = cFloatingManager::GetInstance()->LoadTexture("VQR Skin1.tga");
  for (int i = 0; i < kLines; ++i) {
    // Two rows of 22 pixels per notice give 500, 456, 412 and so on. These are starting places;
    // UpdateLines moves the widgets according to the rows really used.
    const int16_t y = static_cast<int16_t>(kBaseY - 44 * i);
    m_headings[i] = new cFloatingText(PackPosition(kLineX, y), 512, 22, kLineFont, "");
    m_bodies[i] = new cFloatingText(PackPosition(kLineX, static_cast<int16_t>(y + 22)), 512, 22, kLineFont, "");
    m_icons[i] = new cFloatingButton(PackPosition(kIconX, static_cast<int16_t>(y + 17)), 22, 22);
    m_headings[i]->m_mouseEnabled = 0;
    m_bodies[i]->m_mouseEnabled = 0;
    SetFourStates(m_icons[i], m_skin, kLineIconSkinY);
    AddChild(m_headings[i]);
    AddChild(m_bodies[i]);
    AddChild(m_icons[i]);
    // The id is the slot number, and UpdateLines shows notice i in slot i, so OnLineIconClick can
    // use it as an index into m_notices. Changing either mapping alone would send clicks to the
    // wrong notice.
    m_icons[i]->m_id = static_cast<int16_t>(i);
    m_icons[i]->m_clickCallback = OnLineIconClick;
  }
  cTextLibrary* library = cTextLibrary::GetInstance();
  struct ListMaking {
    ObjectiveList* list;
    int16_t y, skinX;
    const char* tag;
    const char* sound;
    FloatingClickCallback iconClick;
  };
  // The two lists differ just in this data; the loop below builds both the same way. The completed
  // list's icon has no click callback, though its text lines still open the objectives.
  const ListMaking lists[] = {
      {&m_newObjectives, 120, 886, "[NEW_OBJECTIVE]", "Assets\\Sounds\\Misc\\NewObjective.wav", OnObjectiveClick},
      {&m_completedObjectives, 250, 849, "[OBJECTIVE_COMPLETE]", "Assets\\Sounds\\Misc\\CompletedObjective.wav",
       nullptr},
  };
  for (const ListMaking& making : lists) {
    ObjectiveList& list = *making.list;
    list.skinX = making.skinX;
    list.skinY = 936;
    list.sound = making.sound;
    list.icon = new cFloatingButton(PackPosition(15, making.y), kIconSize, kIconSize);
    SetIconImage(list, kIconSize);
    AddChild(list.icon);
    list.icon->m_clickCallback = making.iconClick;
    // Without a library or a translation the tag itself is shown as the heading.
    const char* heading = library ? library->GetText(making.tag) : nullptr;
    list.heading = new cFloatingText(PackPosition(50, making.y), 0, 30, kHeadingFont, heading ? heading : making.tag);
    list.heading->m_mouseEnabled = 0;
    // The widget is made with width 0 and widened afterwards, because the measurement uses the
    // font and text it holds.
    list.heading->SetWidth(static_cast<int16_t>(TextWidth(list.heading->GetFont(), list.heading->m_text.GetText())));
    AddChild(list.heading);
    for (int j = 0; j < kObjectives; ++j) {
      cFloatingButton* line =
          new cFloatingButton(PackPosition(50, static_cast<int16_t>(making.y + 25 + 18 * j)), 200, 18);
      line->SetFont(kObjectiveFont);
      // Hidden until UpdateObjectives has an entry for the line.
      line->m_visible = 0;
      line->m_clickCallback = OnObjectiveClick;
      list.lines[j] = line;
      AddChild(line);
    }
  }
  m_clear = new cFloatingButton(PackPosition(kIconX, 530), 22, 22);
  SetFourStates(m_clear, m_skin, kClearSkinY);
  m_clear->m_clickCallback = OnClearClick;
  AddChild(m_clear);
  SetPriority(80);
}

cNotificationPanel::~cNotificationPanel() { ForgetInstance(this); }

void cNotificationPanel::OnClose() { DestroyInstance(); }

void cNotificationPanel::Show() {
  if (!m_shown) cFloatingPanel::Show();
}

void cNotificationPanel::Hide() {
  if (m_shown) cFloatingPanel::Hide();
}

// The common gate of the posting calls: null means the notice is dropped, not kept for later.
// GetInstance comes last, so a refused notice never asks for the panel.
cNotificationPanel* cNotificationPanel::Posting() {
  const cGameMode& mode = cGameMode::Get();
  if (!mode.IsRunningGame()) return nullptr;
  if (cVictoryConditions::IsDecided()) return nullptr;
  if (cVictoryConditions::IsSideOut(mode.GetLocalSide())) return nullptr;
  return GetInstance();
}

void cNotificationPanel::AddMessage(const char* heading, const char* body) { AddMessageOfKind(0, heading, body); }

void cNotificationPanel::AddMessageOfKind(int32_t kind, const char* heading, const char* body) {
  if (cNotificationPanel* panel = Posting()) panel->PostLine(kind, heading, body, nullptr, nullptr);
}

void cNotificationPanel::AddMessageAtCell(const char* text, GridPos cell) { AddMessageAtCell(text, "", cell); }

void cNotificationPanel::AddMessageAtCell(const char* heading, const char* body, GridPos cell) {
  if (cNotificationPanel* panel = Posting()) panel->PostLine(0, heading, body, &cell, nullptr);
}

void cNotificationPanel::AddMessageForInstance(const char* text, int32_t instanceId) {
  AddMessageForInstance(text, "", instanceId);
}

void cNotificationPanel::AddMessageForInstance(const char* heading, const char* body, int32_t instanceId) {
  if (cNotificationPanel* panel = Posting()) panel->PostLine(0, heading, body, nullptr, &instanceId);
}

// The cell and instance pointers are optional links, and null means none. Both are copied into the
// line, as are the texts, so the caller's data need not outlive the call. Readers must test
// hasCell and hasObject before using the values.
void cNotificationPanel::PostLine(int32_t kind, const char* heading, const char* body, const GridPos* cell,
                                  const int32_t* instance) {
  cNotificationLine line{};
  CopyText(line.heading, heading);
  CopyText(line.body, body);
  line.kind = kind;
  line.hasCell = cell ? 1 : 0;
  line.cell = cell ? *cell : GridPos{-1, -1};
  line.hasObject = instance ? 1 : 0;
  line.objectId = instance ? *instance : -1;
  line.duration = kLineTime;
  line.startTime = timeGetTime();
  // The sum may wrap past the 32-bit limit; Later still orders it correctly against the clock.
  line.endTime = line.startTime + line.duration;
  line.fadeStart = line.endTime - kFadeTime;
  // The oldest notice makes room, so the list never outgrows the kLines widget slots and a slot
  // exists for each index.
  if (m_notices.size() >= kLines) m_notices.erase(0);
  m_notices.push_back(line);
}

void cNotificationPanel::AddStratMapNotification(GridPos cell) {
  cNotificationPanel* panel = Posting();
  // Valid cells run from 0 to width - 1 and height - 1; anything else is dropped without a sound.
  if (!panel || cell.x < 0 || cell.y < 0) return;
  const cMapSystem* map = cMapSystem::GetInstance();
  if (cell.x >= map->m_width || cell.y >= map->m_height) return;
  const uint32_t now = timeGetTime();
  panel->m_pings.push_back(cStratMapPing{cell, kPingTime, now, now + kPingTime});
  PlaySound("Assets\\Sounds\\Misc\\Notification.wav");
}

void cNotificationPanel::AddNewObjective(int32_t number, const char* text) {
  if (cNotificationPanel* panel = Posting()) panel->PostObjective(panel->m_newObjectives, number, text);
}

void cNotificationPanel::AddCompletedObjective(int32_t number, const char* text) {
  if (cNotificationPanel* panel = Posting()) panel->PostObjective(panel->m_completedObjectives, number, text);
}

void cNotificationPanel::PostObjective(ObjectiveList& list, int32_t number, const char* text) {
  cObjectiveNotice entry{};
  CopyText(entry.text, text);
  entry.number = number;
  entry.duration = kObjectiveTime;
  entry.startTime = timeGetTime();
  entry.endTime = entry.startTime + kObjectiveTime;
  if (list.entries.size() >= kObjectives) list.entries.erase(0);
  // Tested before the new entry goes in: only an objective arriving in an empty list starts the
  // pulse and plays the sound. Later ones join the visible list quietly.
  if (list.entries.empty()) {
    SetIconImage(list, kPulseFrom);
    list.pulseStart = entry.startTime;
    PlaySound(list.sound);
  }
  list.entries.push_back(entry);
}

// Uses PeekInstance so that clearing does not ask for a panel when there is none. The widgets
// follow at the next Update; map pings are not cleared and run out on their own.
void cNotificationPanel::ClearAll() {
  if (!PeekInstance()) return;
  PeekInstance()->m_notices.clear();
  PeekInstance()->m_newObjectives.entries.clear();
  PeekInstance()->m_completedObjectives.entries.clear();
}

void cNotificationPanel::SetIconImage(ObjectiveList& list, int16_t size) {
  list.iconWidth = list.iconHeight = size;
  // Half the missing size on each side keeps a smaller icon centred in its kIconSize square.
  const int16_t offset = static_cast<int16_t>((kIconSize - size) / 2);
  // Each frame of a pulse resizes the one piece in place, at the layout's own resolution, so the
  // pulse allocates nothing.
  cFloatingImageList& images = list.icon->m_images;
  if (list.icon->m_resolution == 2 && images.size() == 1 && images[0].texture == m_skin) {
    images[0].destX = images[0].destY = offset;
    images[0].destWidth = images[0].destHeight = size;
    return;
  }
  // The 15 is 1 + 2 + 4 + 8, one piece for all four button states, in contrast to SetFourStates.
  list.icon->SetImage(m_skin, list.skinX, list.skinY, kObjectiveSkinSize, kObjectiveSkinSize, 15, 255, offset, offset,
                      size, size);
}

void cNotificationPanel::Update(uint32_t now) {
  cFloatingPanel::Update(now);
  UpdateLines(now);
  UpdateNewObjectives(now);
  UpdateCompletedObjectives(now);
  UpdatePings(now);
}

// A cell link wins over an object link, and kind 1 counts only when the line has neither. The
// order matches OnLineIconClick. A lost object clears hasObject for good, so the link does not
// return if the object becomes the local side's again.
bool cNotificationPanel::LineIconEnabled(cNotificationLine& line) const {
  if (line.hasCell) return true;
  if (line.hasObject) {
    if (LocalObject(line.objectId)) return true;
    line.hasObject = 0;
    return false;
  }
  return line.kind == 1;
}

void cNotificationPanel::UpdateLines(uint32_t now) {
  while (!m_notices.empty() && Later(now, m_notices[0].endTime)) m_notices.erase(0);
  // A line that lost its object loses its link at once, so the mini-map drops it too.
  for (cNotificationLine& line : m_notices)
    if (line.hasObject && !LocalObject(line.objectId)) line.hasObject = 0;

  const int count = m_notices.size();
  int first = count, rows = 0;
  // Walks back from the newest notice while whole notices fit, so the oldest are left out first
  // and none is cut in half. If kRows were 4, three notices of two rows each would give first = 1.
  for (int i = count - 1; i >= 0; --i) {
    const int need = (m_notices[i].heading[0] ? 1 : 0) + (m_notices[i].body[0] ? 1 : 0);
    if (rows + need > kRows) break;
    rows += need;
    first = i;
  }
  int row = 0;
  for (int i = 0; i < kLines; ++i) {
    cFloatingText* heading = m_headings[i];
    cFloatingText* body = m_bodies[i];
    cFloatingButton* icon = m_icons[i];
    if (i < first || i >= count) {
      heading->m_visible = body->m_visible = icon->m_visible = 0;
      continue;
    }
    cNotificationLine& line = m_notices[i];
    int32_t alpha = 255;
    if (Later(now, line.fadeStart)) {
      // Unsigned differences stay right across a clock wrap. If the fade took 1000 ms, 250 ms into
      // it alpha would be 255 - 63 = 192.
      const int64_t span = static_cast<int64_t>(line.endTime - line.fadeStart);
      alpha = span > 0 ? static_cast<int32_t>(255 - static_cast<int64_t>(now - line.fadeStart) * 255 / span) : 0;
      alpha = std::max(alpha, 0);
    }
    // Rows are filled upwards from kBaseY, so the body comes before the heading that stands above
    // it. A first notice with both has its body at 500, its heading at 478 and its icon at 473;
    // the next notice starts at 456.
    const struct {
      cFloatingText* text;
      const char* value;
    } parts[] = {{body, line.body}, {heading, line.heading}};
    for (const auto& part : parts) {
      cString* shown = part.text->GetText();
      if (!shown->GetText() || std::strcmp(shown->GetText(), part.value) != 0) *shown = part.value;
      part.text->m_alpha = static_cast<uint8_t>(alpha);
      part.text->m_visible = 1;
      part.text->SetWidth(static_cast<int16_t>(TextWidth(part.text->GetFont(), part.value)));
      // An empty part takes no row, so a notice with a heading alone uses 22 pixels.
      if (!part.value[0]) continue;
      const int16_t y = static_cast<int16_t>(kBaseY - kRowHeight * row);
      part.text->m_position = PackPosition(kLineX, y);
      if (part.text == heading) {
        icon->m_position = PackPosition(kIconX, static_cast<int16_t>(y - 5));
        icon->m_enabled = LineIconEnabled(line) ? 1 : 0;
      }
      ++row;
    }
    // The icon is placed together with the heading, so without one it would stand at a stale
    // position and is hidden.
    icon->m_visible = line.heading[0] ? 1 : 0;
  }
}

void cNotificationPanel::UpdateNewObjectives(uint32_t now) { UpdateObjectives(m_newObjectives, now); }

void cNotificationPanel::UpdateCompletedObjectives(uint32_t now) { UpdateObjectives(m_completedObjectives, now); }

void cNotificationPanel::UpdateObjectives(ObjectiveList& list, uint32_t now) {
  while (!list.entries.empty() && Later(now, list.entries[0].endTime)) list.entries.erase(0);
  const int count = list.entries.size();
  list.heading->m_visible = list.icon->m_visible = count > 0 ? 1 : 0;
  if (count > 0) {
    if (list.iconWidth < kIconSize || list.iconHeight < kIconSize) {
      // Grows from 10 by 20 pixels over kPulseTime, so halfway it is 20, held between kPulseFrom
      // and kIconSize. The signed difference matters when now is slightly older than the clock
      // value read at posting: the result falls below 10 and is clamped instead of becoming huge.
      const double grown = 20.0 * static_cast<int32_t>(now - static_cast<uint32_t>(list.pulseStart)) / kPulseTime + 10;
      SetIconImage(list, static_cast<int16_t>(std::min<double>(kIconSize, std::max<double>(kPulseFrom, grown))));
    } else if (list.pulseStart >= 0) {
      // Reached on the update after the icon got its full size; -1 marks the pulse as finished, so
      // later updates leave the image alone.
      list.pulseStart = -1;
      SetIconImage(list, kIconSize);
    }
  }
  for (int j = 0; j < kObjectives; ++j) {
    cFloatingButton* line = list.lines[j];
    const bool shown = j < count;
    // Captions are set anew on each update because an expired entry shifts the others down a slot.
    // The width is measured after that, from the new caption.
    line->SetCaption(shown ? list.entries[j].text : "");
    line->m_visible = shown ? 1 : 0;
    line->m_enabled = shown ? 1 : 0;
    if (shown) line->SetWidth(static_cast<int16_t>(TextWidth(line->GetFont(), line->GetCaption())));
  }
}

void cNotificationPanel::UpdatePings(uint32_t now) {
  while (!m_pings.empty() && Later(now, m_pings[0].endTime)) m_pings.erase(0);
}

void cNotificationPanel::OnLineIconClick(int16_t id, int32_t pressed, int32_t button) {
  cNotificationPanel* panel = PeekInstance();
  // The id is checked against the present count, since notices may have expired or been cleared
  // since the icon was last laid out.
  if (!panel || !pressed || button != 1 || id < 0 || id >= panel->m_notices.size()) return;
  const cNotificationLine& line = panel->m_notices[id];
  if (line.hasCell) {
    LookAtCell(line.cell);
  } else if (line.hasObject) {
    // Looked up again at the click: the object may have gone or changed sides since the last
    // update.
    cMapObjectActiveInstance* object = LocalObject(line.objectId);
    if (!object) return;
    if (object->m_gridPos.x != -1 && object->m_gridPos.y != -1) {
      cInputHandler* input = cInputHandler::GetCurrent();
      if (!input) return;
      const D3DVECTOR p = cMapSystem::GetInstance()->GetCellWorldPosition(object->m_gridPos);
      const float point[3] = {p.x, p.y, p.z};
      input->LookAt(point);
    } else if (object->m_activeKind == KIND_ARMY) {
      const cMapObjectActiveInstance* holder = cActiveObjectInstanceManager::GetInstance()->GetObject(
          ArmyGarrisonBuilding(KindCast<const cArmyInstance>(object)));
      if (holder) LookAtCell(holder->m_gridPos);
    }
  } else if (line.kind == 1) {
    OpenObjectives();
  }
}

// The line's id is ignored, as each objective opens the same screen.
void cNotificationPanel::OnObjectiveClick(int16_t, int32_t pressed, int32_t button) {
  if (pressed && button == 1) OpenObjectives();
}

void cNotificationPanel::OnClearClick(int16_t, int32_t pressed, int32_t button) {
  if (pressed && button == 1) ClearAll();
}
