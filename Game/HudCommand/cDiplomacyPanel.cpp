/*
 * Keeps a board of diplomatic agents in step with one building, either the selected one or the one
 * under the pointer. ShowBuilding and HoverAttach choose the building and go through
 * AttachToObject to Refresh, which Update also calls while the board is attached. Refresh gathers
 * fresh rows, compares them with m_rows and has Build make the children anew only on a difference.
 * Build stores the child index of each portrait; a click brings such an index back, and UseAgent
 * looks it up in row 0 to find the kind. The click code depends on the local side's row, when
 * there is one, being row 0.
 */
#include "Game/Hud/HudObject.h"
#include "Game/HudCommand/cDiplomacyPanel.h"

#include <algorithm>
#include <cstdio>

#include "Framework/Text/cTextLibrary.h"
#include "Framework/Text/cVorlCursor.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cFloatingText.h"
#include "Game/Hud/cPointPanel.h"
#include "Game/Hud/cPopupHelp.h"
#include "Game/HudCommand/cProductionPanel.h"
#include "Game/InGame/cDiplomacyMenu.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Sound/cvqrSoundManager.h"

namespace {

const int16_t kDiplomacyTextFont = 10;

// The top left corner of a 64 by 64 portrait within one of the two sheets that Build loads.
// kPortraits is indexed by agent kind.
struct Portrait {
  int16_t sheet;  // 0 mortal armies, 1 demon armies
  int16_t x, y;
};
const Portrait kPortraits[cDiplomacyPanel::kKinds] = {{0, 320, 320}, {0, 448, 320}, {1, 320, 0}};

// A count as a 16-bit row holds it.
int16_t RowCount(int32_t count) { return static_cast<int16_t>(std::min<int32_t>(count, INT16_MAX)); }

}  // namespace

// Only the first count rows are compared, as the slots after them are not drawn.
bool cDiplomacyPanel::Rows::operator==(const Rows& other) const {
  if (count != other.count) return false;
  for (int r = 0; r < count; ++r) {
    if (side[r] != other.side[r]) return false;
    for (int k = 0; k < kKinds; ++k)
      if (agents[r][k] != other.agents[r][k]) return false;
  }
  return true;
}

void cDiplomacyPanel::ShowBuilding(cMapObjectActiveInstance* building) {
  // With no building and no board there is nothing to clear, so a null selection does not ask for
  // an instance.
  if (!building && !PeekInstance()) return;
  cDiplomacyPanel* board = GetInstance();
  if (!board) return;
  // A selection ends any hover: the pointer leaving later returns to nothing else.
  board->m_hovering = 0;
  board->m_hoverReturn = kNoInstance;
  board->AttachToObject(building);
}

void cDiplomacyPanel::HoverAttach(cMapObjectActiveInstance* building) {
  if (!building && !PeekInstance()) return;
  cDiplomacyPanel* board = GetInstance();
  if (!board) return;
  if (building) {
    board->m_hovering = 1;
    // Only the id is kept, so the building is looked up afresh when the pointer leaves. With
    // building 12 selected and the pointer moving onto 15, m_hoverReturn becomes 12 and the leave
    // attaches the board to 12 again.
    board->m_hoverReturn = board->m_attachment == kAttachObject ? board->m_instanceId : kNoInstance;
    board->AttachToObject(building);
    return;
  }
  // A leave with no hover of ours (it began before a selection) keeps the selection's board.
  if (!board->m_hovering) return;
  board->m_hovering = 0;
  const InstanceId back = board->m_hoverReturn;
  board->m_hoverReturn = kNoInstance;
  cMapObjectActiveInstance* previous = HudObject(back);
  board->AttachToObject(previous);
}

cDiplomacyPanel::cDiplomacyPanel()
    : cAttachedPanel(kWidth, kHeight, static_cast<cMapObjectActiveInstance*>(nullptr), kAnchor) {
  m_mouseEnabled = 0;
  SetPriority(kPriority);
  Hide();
}

cDiplomacyPanel::~cDiplomacyPanel() { ForgetInstance(this); }

void cDiplomacyPanel::OnClose() { DestroyInstance(); }

void cDiplomacyPanel::AttachToObject(cMapObjectActiveInstance* object) {
  cAttachedPanel::AttachToObject(object);
  m_alignment = 3;
  Refresh();
}

// Without an attached object or without rows the call does nothing, so an empty board stays hidden
// whoever asks for it.
void cDiplomacyPanel::Show() {
  if (m_attachment == kAttachObject && AttachedObject() && m_rows.count > 0) cAttachedPanel::Show();
}

void cDiplomacyPanel::Update(uint32_t now) {
  if (m_attachment == kAttachNone) {
    Hide();
    return;
  }
  // The rows are gathered at each update, so a change in the building's agents appears without a
  // call from the building.
  Refresh();
  cAttachedPanel::Update(now);
}

// The result tells whether out can be used, not whether it has rows: an unattached board gives
// true with zero rows, which clears the display, while false makes Refresh leave the last rows
// alone.
bool cDiplomacyPanel::GatherRows(Rows* out) const {
  *out = Rows();
  if (m_attachment != kAttachObject) return true;
  auto* building = dynamic_cast<cBuildingInstance*>(AttachedObject());
  if (!building) return false;
  const cGameScenarioData* scenario = cGameScenarioData::InGame();
  const int16_t local = LocalSide();
  // A local side outside 0 to 7 gets no row of its own, and the loop below then treats all eight
  // as other sides.
  if (local >= 0 && local < kRows) {
    // Agents are stationed at other sides' buildings: an own building shows none.
    const bool own = building->m_side == local;
    int16_t counts[kKinds];
    bool any = false;
    for (int16_t k = 0; k < kKinds; ++k) {
      counts[k] = own ? 0 : RowCount(building->AgentsInside(k)[local]);
      any = any || counts[k] != 0;
    }
    // One kind present is enough for the row: with 2, 0 and 1 agents it holds exactly these
    // counts, the zero included.
    if (any) {
      out->side[0] = local;
      std::copy(counts, counts + kKinds, out->agents[0]);
      out->count = 1;
    }
  }
  // The local side is skipped here, so its row and those of seven others fill kRows at most. A
  // side without ambassadors gets no row, whatever other agents it may have there.
  for (int16_t s = 0; s < kRows && out->count < kRows; ++s) {
    if (s == local || !scenario || !scenario->GetGameSide(s)) continue;
    const int16_t ambassadors = RowCount(building->m_ambassadorsInside[s]);
    if (ambassadors == 0) continue;
    const int16_t r = out->count++;
    out->side[r] = s;
    out->agents[r][0] = ambassadors;
    out->agents[r][1] = out->agents[r][2] = kUnknown;
  }
  return true;
}

void cDiplomacyPanel::Refresh() {
  // The board hangs below the production strip while that shows, else centres on the point.
  const bool strip = cProductionPanel::HasInstance() && cProductionPanel::GetInstance()->m_visible;
  m_alignment = strip ? 3 : 0;
  Rows rows;
  // Unchanged rows end here, which keeps the children and their indexes valid between updates.
  if (!GatherRows(&rows) || rows == m_rows) return;
  m_rows = rows;
  // The indexes in m_rowAgent and its two sister arrays belong to the children deleted here, so
  // Build has to follow at once. With no rows Build adds nothing and the old indexes stay, which
  // is why UseAgent tests the row count first.
  DeleteChildren();
  Build();
  if (m_rows.count > 0)
    Show();
  else
    Hide();
}

void cDiplomacyPanel::Build() {
  if (m_rows.count == 0) return;
  cFloatingManager* manager = cFloatingManager::GetInstance();
  const int16_t skin = manager->LoadTexture("VQR Skin.tga");
  const int16_t sheets[2] = {manager->LoadTexture("Portrait_MortalArmies.png"),
                             manager->LoadTexture("Portrait_DemonArmies.png")};
  const int16_t local = LocalSide();
  // Backs are 52 high but start 41 apart, so neighbours overlap by 11. All of them are added
  // before the first portrait, so no back is added on top of an earlier row's portraits.
  for (int16_t r = 0; r < m_rows.count; ++r) {
    auto* back = new cFloatingGraphic(PackPosition(0, static_cast<int16_t>(150 + 41 * r)), kWidth, 52);
    back->SetImage(skin, 809, 601, 128, 52, kImageBase, 255, 0, 0, kWidth, 52);
    m_rowBack[r] = AddChild(back);
  }
  for (int16_t r = 0; r < m_rows.count; ++r) {
    const cGameSide* side = cGameScenarioData::SideInGame(m_rows.side[r]);
    const int16_t colour = side ? side->m_colour : -1;
    const bool own = m_rows.side[r] == local;
    for (int16_t k = 0; k < kKinds; ++k) {
      // Kind 2 in row 1 lands at x 118, y 201.
      const int32_t position = PackPosition(static_cast<int16_t>(10 + 54 * k), static_cast<int16_t>(160 + 41 * r));
      cFloatingGraphic* agent = own ? new cFloatingButton(position, 32, 32) : new cFloatingGraphic(position, 32, 32);
      // A colour without a cell draws no swatch.
      int16_t cx = 0, cy = 0;
      if (cPointPanel::SwatchCell(colour, &cx, &cy)) agent->SetImage(skin, cx, cy, 16, 16, 255, 255, 0, 0, 32, 32);
      const Portrait& p = kPortraits[k];
      const int16_t sheet = sheets[p.sheet];
      if (own) {
        // The picture stays centred in the 32 by 32 button while it grows: 4 + 24 + 4 at rest, 2 +
        // 28 + 2 on hover and the full 32 when pressed.
        agent->AddImage(sheet, p.x, p.y, 64, 64, kImageBase | kImageDisabled, 255, 4, 4, 24, 24);
        agent->AddImage(sheet, p.x, p.y, 64, 64, kImageHover, 255, 2, 2, 28, 28);
        agent->AddImage(sheet, p.x, p.y, 64, 64, kImagePressed, 255, 0, 0, 32, 32);
        auto* button = static_cast<cFloatingButton*>(agent);
        button->m_clickCallback = OnAgentClick;
        button->m_hoverCallback = OnAgentHover;
      } else {
        agent->AddImage(sheet, p.x, p.y, 64, 64, kImageBase, 255, 4, 4, 24, 24);
      }
      m_rowAgent[r][k] = AddChild(agent);
    }
    for (int16_t k = 0; k < kKinds; ++k) {
      char text[16];
      if (m_rows.agents[r][k] == kUnknown)
        std::snprintf(text, sizeof text, "?");
      else
        std::snprintf(text, sizeof text, "%d", m_rows.agents[r][k]);
      auto* count =
          new cFloatingText(PackPosition(static_cast<int16_t>(46 + 54 * k), static_cast<int16_t>(168 + 41 * r)), 20, 20,
                            kDiplomacyTextFont, text);
      m_rowCountText[r][k] = AddChild(count);
    }
  }
  AddChild(new cFloatingText(PackPosition(0, 142), kWidth, 20, kDiplomacyTextFont,
                             cTextLibrary::GetInstance()->GetText("[DIP_ESP]")));
}

void cDiplomacyPanel::OnAgentClick(int16_t id, int32_t pressed, int32_t button) {
  // The press only plays the sound; the agent is used on the release.
  if (pressed) {
    if (cvqrSoundManager::HasInstance())
      cvqrSoundManager::GetInstance()->PlayScreenSound(kStripClickSound, 512, 384, 1, -1);
    return;
  }
  UseAgent(id, button);
}

void cDiplomacyPanel::OnAgentHover(int16_t id, int32_t) {
  // The id is a child index, checked against the present children because a rebuild can shorten
  // the list.
  if (!PeekInstance() || id < 0 || id >= PeekInstance()->m_childCount) return;
  cPopupHelp::ShowFor(PeekInstance()->m_children[id]);
  cPopupHelp* tip = cPopupHelp::GetInstance();
  if (!tip) return;
  cTextLibrary* texts = cTextLibrary::GetInstance();
  tip->SetLines(2, 0, texts->GetText("[DIP_CLICK_DESC0]"), 0, 0, texts->GetText("[DIP_CLICK_DESC1]"), 0, 0, nullptr, 0,
                0, nullptr, 0, 0, nullptr, 0, 0, nullptr, 0, 0, nullptr, 0, 0, nullptr, 0);
  int16_t point[2] = {0, 0};
  GetMousePositionXY(&point[0], &point[1]);
  tip->SetAnchor(point);
}

void cDiplomacyPanel::UseAgent(int16_t childIndex, int32_t button) {
  if (!PeekInstance() || PeekInstance()->m_rows.count == 0) return;
  auto* building = dynamic_cast<cBuildingInstance*>(PeekInstance()->AttachedObject());
  const int16_t local = LocalSide();
  // Row 0 belongs to another side when the local side has no agents here, and the click is then
  // ignored.
  if (!building || PeekInstance()->m_rows.side[0] != local) return;
  int16_t kind = -1;
  for (int16_t k = 0; k < kKinds; ++k)
    if (PeekInstance()->m_rowAgent[0][k] == childIndex) kind = k;
  // A kind with no agents still has its portrait in the row, and a click on it does nothing.
  if (kind < 0 || PeekInstance()->m_rows.agents[0][kind] <= 0) return;
  if (button == kRightButton) {
    building->WithdrawAgent(local, kind);
    return;
  }
  cDiplomacyMenu* screen = cDiplomacyMenu::GetInstance();
  if (!screen) return;
  screen->SetMode(kind);
  if (screen->m_Open) screen->Close();
  screen->SetSite(building->m_id);
  screen->Open(-1, -1);
}
