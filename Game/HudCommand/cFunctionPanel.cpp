/*
 * Runs the radio group of four mode buttons and the production pages they open. A click or key
 * only records the choice with SetSelected and asks the command panel for a refresh; Refresh then
 * sets the members up for the building through UpdateMembers and opens the matching page through
 * ShowPages. Refresh works only between Activate and Deactivate, and it deactivates the group
 * itself when the building is gone or belongs to another side. The search member leads to a yes or
 * no question instead of a page, with the building's id held in s_askedBuilding until the answer.
 */
#include "Game/HudCommand/cFunctionPanel.h"

#include <cstdio>
#include <memory>

#include "Framework/Text/cTextLibrary.h"
#include "Framework/Text/cVorlCursor.h"
#include "Game/FrontEnd/cYesNoMenu.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cPopupHelp.h"
#include "Game/Diplomacy/DiplomacyMessages.h"
#include "Game/InGame/SpySearch.h"
#include "Game/HudCommand/CommandActions.h"
#include "Game/HudCommand/cCommandPanel.h"
#include "Game/HudCommand/cProductionSubPanel.h"
#include "Game/HudCommand/cSelectionsPanel.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Multiplayer/SendToAll.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"

namespace {

// The building the open search question is about.
int32_t s_askedBuilding = -1;

// A member's position and the row of its pictures in the button texture. The entries of
// kMemberPlaces must follow the Member enum, since the constructor adds the members in that order.
struct MemberPlace {
  int16_t x, y, row;
};
// In the command panel's space, on its grid slots 0, 3, 5 and 6.
constexpr MemberPlace kMemberPlaces[cFunctionPanel::kMembers] = {{33, 46, 4}, {87, 46, 5}, {87, 154, 8}, {141, 46, 0}};

// The building whose garrison and cooldown the search uses: the one it is attached to, or itself.
const cBuildingInstance& Root(const cBuildingInstance& building) {
  // Only one step up is taken, and a parent that LiveBuilding does not find leaves the building as
  // its own root.
  const cBuildingInstance* parent =
      building.m_parent != kNoInstance ? command::LiveBuilding(building.m_parent) : nullptr;
  return parent ? *parent : building;
}

int32_t AgentsIn(const cBuildingInstance& root) {
  cActiveObjectManager* types = cActiveObjectManager::GetInstance();
  int32_t agents = 0;
  // A name without a type id is skipped and adds nothing to the sum.
  for (const char* name : {"ambassador", "spy", "succubus"}) {
    const int16_t type = types->GetTypeId(name);
    if (type >= 0) agents += root.CountGarrisonedOfType(type);
  }
  return agents;
}

// Decides whether the search button is seen and, within CanSearch, whether it can be used.
bool SearchKind(const cBuildingInstance& building) {
  return building.m_kind == BK_LAIR || building.m_kind == BK_CITY || building.m_kind == BK_VILLAGE;
}

void SetEnabled(cFloatingCheckbox* member, bool enabled, bool visible) {
  member->m_enabled = enabled ? 1 : 0;
  member->m_visible = visible ? 1 : 0;
}

}  // namespace

cFunctionPanel::cFunctionPanel() {
  m_width = 0;
  m_height = 0;
  // Each page is stored under its own number, not in the order of creation, and stays hidden until
  // ShowPages opens it.
  for (int16_t page : {0, 2, 1, 3}) {
    m_pages[page] =
        new cProductionSubPanel(page, PackPosition(cProductionSubPanel::kPageX, cProductionSubPanel::kPageY));
    m_pages[page]->Hide();
  }
  cFloatingManager* manager = cFloatingManager::GetInstance();
  m_buttonTexture = manager->LoadTexture("FunctionButtons.tga");
  m_barTexture = manager->LoadTexture("VQR_1_pixel.tga");
  // Race 0 takes columns 8 to 11 of the texture and any other race 16 to 19, four pictures for
  // each member.
  const int16_t column = command::LocalRace() == 0 ? 8 : 16;
  for (const MemberPlace& place : kMemberPlaces) {
    auto member = std::make_unique<cFloatingCheckbox>(PackPosition(place.x, place.y), kMemberSize, kMemberSize, 0);
    SetMemberCells(member.get(), column, place.row);
    member->m_clickCallback = OnMemberClick;
    member->m_hoverCallback = OnMemberHover;
    // Members start unseen and disabled; UpdateMembers sets both flags once there is a building.
    member->m_visible = 0;
    member->m_enabled = 0;
    AddMember(std::move(member));
  }
  m_restoreSelection = 0;
}

cFunctionPanel::~cFunctionPanel() {
  ForgetInstance(this);
  for (cProductionSubPanel*& page : m_pages) {
    // The slot is emptied before the delete, so m_pages does not point at a page that is being
    // destroyed.
    cProductionSubPanel* gone = page;
    page = nullptr;
    delete gone;
  }
}

// m_currentPage is not changed here, so GetActivePage can return null from an emptied slot and the
// loops over m_pages have to test for null.
void cFunctionPanel::ForgetPage(const cProductionSubPanel* page) {
  for (cProductionSubPanel*& held : m_pages)
    if (held == page) held = nullptr;
}

// The four pictures lie side by side: normal, hover, pressed, disabled. For column 8 and row 5 the
// normal one starts 8 cells across and 5 down, the disabled one 11 cells across.
void cFunctionPanel::SetMemberCells(cFloatingCheckbox* member, int16_t column, int16_t row) const {
  const int16_t cell = cCommandPanel::kCellSize, size = kMemberSize;
  const int16_t x = static_cast<int16_t>(cell * column), y = static_cast<int16_t>(cell * row);
  // Ticked and unticked look the same: the pressed picture alone tells the choice.
  member->SetImage(m_buttonTexture, x, y, cell, cell, kImageBase | kImageChecked, 255, 0, 0, size, size);
  member->SetImage(m_buttonTexture, static_cast<int16_t>(x + cell), y, cell, cell, kImageHover | kImageCheckedHover,
                   255, 0, 0, size, size);
  member->SetImage(m_buttonTexture, static_cast<int16_t>(x + 2 * cell), y, cell, cell,
                   kImagePressed | kImageCheckedPressed, 255, 0, 0, size, size);
  member->SetImage(m_buttonTexture, static_cast<int16_t>(x + 3 * cell), y, cell, cell,
                   kImageDisabled | kImageCheckedDisabled, 255, 0, 0, size, size);
}

void cFunctionPanel::Update(uint32_t time) { cFloatingRadioGroup::Update(time); }

void cFunctionPanel::Reset() { HidePages(); }

void cFunctionPanel::HidePages() {
  if (!PeekInstance()) return;
  for (cProductionSubPanel* page : PeekInstance()->m_pages)
    if (page) page->Hide();
  // With -1 GetActivePage returns null, which also makes the production info panel hide at its
  // next update.
  PeekInstance()->m_currentPage = -1;
}

void cFunctionPanel::SetButtonFunction(int32_t button, const char* function) {
  cFunctionPanel* panel = GetInstance();
  // Buttons are counted from 1 here and members from 0, so button 4 is the search.
  if (!panel || button < 1 || button > kMembers) return;
  panel->GetMember(static_cast<int16_t>(button - 1))->m_scriptCall.SetFunction(function ? function : "");
}

void cFunctionPanel::SelectFunction(int function, bool sound) {
  if (function < 0 || function >= kMembers) return;
  // The pressed argument decides only about the click sound in OnMemberClick, so the sound flag
  // can be passed in its place.
  OnMemberClick(static_cast<int16_t>(function), sound ? 1 : 0, 1);
}

void cFunctionPanel::SetCurrentFunction(int function, int radio) {
  cFunctionPanel* panel = PeekInstance();
  if (!panel || function < 0 || function >= kMembers) return;
  // radio picks the member, and a value outside 0 to 3 means none; function only has to be in
  // range for the call to count.
  const int16_t member = radio >= 0 && radio < kMembers ? static_cast<int16_t>(radio) : -1;
  // Stored one higher than the member, so that 0 means no choice: member 2 is kept as 3.
  panel->m_restoreSelection = member + 1;
  panel->SetSelected(member);
  cCommandPanel::RequestRefresh(true);
}

// Button 1 is what AskSearch tests for; it ignores the other two arguments.
void cFunctionPanel::PromptSearchForAgents() { AskSearch(MEMBER_SEARCH, 1, 1); }

void cFunctionPanel::RefreshCurrentSubPanel() {
  if (cProductionSubPanel* page = GetActivePage()) page->Refresh();
}

void cFunctionPanel::Activate() {
  if (PeekInstance()) PeekInstance()->m_active = 1;
}

// The choice is cleared along with the flags, so no mode carries over to the next Activate.
void cFunctionPanel::Deactivate() {
  cFunctionPanel* panel = PeekInstance();
  if (!panel) return;
  panel->m_active = 0;
  for (int16_t i = 0; i < panel->m_memberCount; ++i) {
    panel->m_members[i]->m_enabled = 0;
    panel->m_members[i]->m_checked = 0;
  }
  panel->m_selected = -1;
  HidePages();
}

void cFunctionPanel::SetMembersVisible(bool visible) {
  if (PeekInstance()) PeekInstance()->m_visible = visible ? 1 : 0;
}

cProductionSubPanel* cFunctionPanel::GetActivePage() {
  if (!PeekInstance() || PeekInstance()->m_currentPage < 0 || PeekInstance()->m_currentPage >= kPages) return nullptr;
  return PeekInstance()->m_pages[PeekInstance()->m_currentPage];
}

void cFunctionPanel::Refresh(int32_t objectId) {
  cFunctionPanel* panel = PeekInstance();
  // Without the active flag a late refresh would enable members that Deactivate has just closed.
  if (!panel || !panel->m_active) return;
  panel->m_buildingId = objectId;
  const cBuildingInstance* building = command::LiveBuilding(objectId);
  if (!building || building->m_side != command::LocalSide()) {
    Deactivate();
    return;
  }
  panel->UpdateMembers();
  // The search has no page of its own, so choosing it leaves the pages as they are.
  if (panel->m_selected != MEMBER_SEARCH) panel->ShowPages();
}

void cFunctionPanel::ShowPages() {
  // The lookup is needed because the third member serves two pages: with kind 2 closed and kind 3
  // open, m_selected 2 gives page 3.
  m_currentPage = m_selected >= 0 && m_selected < 3 ? m_memberPage[m_selected] : -1;
  for (int16_t page = 0; page < kPages; ++page) {
    cProductionSubPanel* shown = m_pages[page];
    if (!shown) continue;
    // Open and Hide run only on a change, so a page already open is not opened again by each
    // refresh; its content is renewed by the Refresh call below.
    if (page == m_currentPage && !shown->m_shown) shown->Open(0);
    if (page != m_currentPage && shown->m_shown) shown->Hide();
  }
  if (cProductionSubPanel* page = GetActivePage()) page->Refresh();
}

void cFunctionPanel::UpdateMembers() {
  cBuildingInstance* building = command::LiveBuilding(m_buildingId);
  if (!building) return;
  // The choice is noted before the flags change and put back at the end if its member is still
  // enabled.
  m_restoreSelection = m_selected + 1;
  const int race = building->GetRace() == 0 ? 0 : 1;
  const int16_t side = building->m_side;
  cActiveObjectManager* types = cActiveObjectManager::GetInstance();
  bool has[4], open[4];
  for (int kind = 0; kind < 4; ++kind) {
    // Having options of a kind makes the member visible; the side must also have the kind
    // available before it is enabled.
    has[kind] = building->m_productionOptionCount[race][kind] > 0;
    open[kind] = has[kind] && types->IsProductionKindAvailable(side, kind);
  }
  for (int16_t member = 0; member < 2; ++member) {
    SetEnabled(GetMember(member), open[member], has[member]);
    if (open[member]) m_memberPage[member] = member;
  }
  cFloatingCheckbox* third = GetMember(MEMBER_TECHS);
  // One member stands for kinds 2 and 3, and 2 wins when both are open. With neither open it is
  // seen, disabled, only if the building has options of both kinds.
  if (open[2] || open[3]) {
    SetEnabled(third, true, true);
    m_memberPage[2] = open[2] ? 2 : 3;
  } else {
    SetEnabled(third, false, has[2] && has[3]);
  }
  // An unfinished building keeps these members in view but none can be chosen. The search needs no
  // line here, because CanSearch tests m_complete itself.
  if (!building->m_complete)
    for (int16_t member = 0; member < 3; ++member) GetMember(member)->m_enabled = 0;
  cFloatingCheckbox* search = GetMember(MEMBER_SEARCH);
  SetEnabled(search, CanSearch(*building), SearchKind(*building));
  SetSearchBar(search, Root(*building).GetSearchSpiesCooldownFraction());

  const int16_t restore = static_cast<int16_t>(m_restoreSelection - 1);
  // With nothing chosen restore is -1, and the test below relies on GetMember giving null for it.
  cFloatingCheckbox* restored = GetMember(restore);
  if (restored && restored->m_enabled) {
    SetSelected(restore);
    // Once the search is the chosen member, a further press on it asks the question rather than
    // choosing it again.
    if (restore == MEMBER_SEARCH) search->m_clickCallback = AskSearch;
  } else {
    for (int16_t i = 0; i < m_memberCount; ++i) m_members[i]->m_checked = 0;
    m_selected = -1;
  }
}

// A green translucent bar over the right part of the disabled search button, shrinking to the
// right as the cooldown runs out. The bar is rewritten only when its width changes.
void cFunctionPanel::SetSearchBar(cFloatingCheckbox* member, float fraction) {
  // The member is 42 wide, so a fraction of 0.5 gives k 21 and a bar of 29 from x 22, and 0.25
  // gives k 31 and a bar of 19 from x 32. The right end is 51 both times, so only the left end
  // moves.
  const int16_t k = static_cast<int16_t>(static_cast<float>(member->m_width) * (1.0f - fraction));
  const int16_t width = fraction > 0.0f ? static_cast<int16_t>(kBarHeight - k) : 0;
  // An equal width is no proof that the bar is still there, so the overlay list must also hold its
  // one image.
  if (width == m_barWidth && member->m_disabledOverlayImages.size() == 1) return;
  m_barWidth = width;
  cFloatingImage bar = PackImage(m_barTexture, 0, 0, 1, 1, 128, static_cast<int16_t>(k + 1), -1, width, kBarHeight);
  bar.red = 0;
  bar.green = 255;
  bar.blue = 0;
  // A width of 0 would take the 1-pixel source's: no bar is an empty list instead.
  if (width == 0) {
    ClearFloatingImageList(member->m_disabledOverlayImages);
    return;
  }
  member->SetImage(bar, kImageDisabledOverlay);
}

bool cFunctionPanel::CanSearch(const cBuildingInstance& building) {
  const cBuildingInstance& root = Root(building);
  return building.m_complete && SearchKind(building) && AgentsIn(root) >= 1 && root.m_actionCooldown <= 0;
}

void cFunctionPanel::OnMemberClick(int16_t member, int32_t pressed, int32_t) {
  cFunctionPanel* panel = PeekInstance();
  if (!panel || member < 0 || member >= panel->m_memberCount) return;
  if (pressed) command::PlayClick();
  // This has to be read before SetSelected, after which an earlier lack of choice can no longer be
  // seen.
  const bool wasChosen = panel->GetMember(panel->m_selected) != nullptr;
  panel->m_restoreSelection = member + 1;
  panel->SetSelected(member);
  cCommandPanel::RequestRefresh(true);
  // The garrison's help line stands only while no mode is chosen.
  if (!wasChosen) cSelectionsPanel::RequestRebuild();
}

void cFunctionPanel::OnMemberHover(int16_t member, int32_t entered) {
  if (!entered) {
    cPopupHelp::HideFor(PeekInstance());
    return;
  }
  const cFloatingCheckbox* button = PeekInstance() ? PeekInstance()->GetMember(member) : nullptr;
  if (!button) return;
  static const char* const kTags[kMembers][3] = {
      {"[M_ARMIES_HELP]", "[M_ARMIES2_HELP]", nullptr},
      {"[M_BUILDINGS_HELP]", "[M_BUILDINGS2_HELP]", nullptr},
      {"[M_TECH_HELP]", "[M_TECH2_HELP]", nullptr},
      {"[M_SEARCH_HELP]", "[M_SEARCH2_HELP]", "[M_SEARCH3_HELP]"},
  };
  const char* const* tags = kTags[member];
  const char* demonSearch[3] = {"[M_SEARCH_HELP]", "[M_SEARCH2_D_HELP]", "[M_SEARCH3_D_HELP]"};
  if (member == MEMBER_SEARCH && command::LocalIsDemon()) tags = demonSearch;
  cTextLibrary* texts = cTextLibrary::GetInstance();
  char lines[512];
  int length = 0;
  // An enabled button shows only its first line; a disabled one goes on to up to three, ending at
  // a null tag.
  const int count = button->m_enabled ? 1 : 3;
  for (int i = 0; i < count && tags[i]; ++i) {
    const char* text = texts->GetText(tags[i]);
    length += std::snprintf(lines + length, sizeof lines - static_cast<size_t>(length), "%s%s", i ? "\n" : "",
                            text ? text : "");
    // snprintf returns the length the text wanted, so length can pass the end of the buffer.
    // Leaving the loop then keeps the next remaining size from wrapping round to a huge value.
    if (length >= static_cast<int>(sizeof lines)) break;
  }
  int16_t x = 0, y = 0;
  GetMousePositionXY(&x, &y);
  cPopupHelp::ShowTextAt(PeekInstance(), lines, x, y);
}

// Has the form of a member callback so that UpdateMembers can install it on the search button.
void cFunctionPanel::AskSearch(int16_t, int32_t, int32_t button) {
  if (button != 1) return;
  cBuildingInstance* building = command::OwnSelectedBuilding();
  if (!building || !CanSearch(*building)) return;
  cYesNoMenu* box = cYesNoMenu::GetInstance();
  if (!box) return;
  // Set before Ask, so the id is in place whenever the answer arrives.
  s_askedBuilding = building->m_id;
  box->Ask("[SEARCH_PROMPT_HEADER]", command::LocalIsDemon() ? "[SEARCH_PROMPT_TEXT_DE]" : "[SEARCH_PROMPT_TEXT_HU]",
           OnSearchAnswer, "[SEARCH_PROMPT_YES]", "[SEARCH_PROMPT_NO]", 1);
}

// The answer comes later: the building asked about may have changed hands or started its
// cooldown meanwhile, so the question's conditions are asked again.
void cFunctionPanel::OnSearchAnswer(bool yes) {
  const int32_t asked = s_askedBuilding;
  // Cleared whatever the answer is, so one question leads to one search at most.
  s_askedBuilding = -1;
  if (!yes) return;
  const cBuildingInstance* building = command::LiveBuilding(asked);
  if (!building || building->m_side != command::LocalSide() || !CanSearch(*building)) return;
  cSearchAgentsMessage message;
  message.side = command::LocalSide();
  message.site = building->m_id;
  // Every machine charges the searcher and starts the cooldown; a game without a session has
  // no sender to vouch for the side, so the search is carried out here at once.
  if (!SendToAll(361, message, true)) SearchAgents(message.side, message.site);
}
