#include "Game/InGame/cMultiplayerChat.h"

#include <cstdio>
#include <cstring>

#include "Framework/Text/cAssetFont.h"
#include "Framework/Text/cFont.h"
#include "Framework/Widgets/WidgetAssetLookup.h"
#include "Framework/Widgets/cEditor.h"
#include "Framework/Widgets/cStaticIcon.h"
#include "Game/Multiplayer/SendToAll.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"

cMultiplayerChat::cMultiplayerChat() : cVorlMenu("Assets\\Screens\\MultiplayerChatMenu.xml") {}

void cMultiplayerChat::OpenOverlay() { GetInstance()->Open(-1, -1); }

void cMultiplayerChat::CloseOverlay() {
  if (HasInstance()) GetInstance()->Close();
}

namespace {
// Hands the lines to the overlay while one exists; a line that comes with none is not kept.
class cOverlayLines final : public cChatLineListener {
public:
  void ChatLineReceived(const char* text, int32_t colour) override {
    if (cMultiplayerChat::HasInstance()) cMultiplayerChat::GetInstance()->AddLine(text, colour);
  }
};

std::string Indexed(const char* format, int index) {
  char name[32];
  std::snprintf(name, sizeof(name), format, index);
  return name;
}
}  // namespace

cChatLineListener* cMultiplayerChat::LineListener() {
  static cOverlayLines listener;
  return &listener;
}

namespace {
// The line box shows only while a line is typed: over the world it would hide what lies below.
void ShowLineBox(cEditor* edit, bool shown) {
  edit->m_Visible = shown;
  edit->m_Input = shown;
  if (shown) {
    edit->SetText("");
    edit->BeginEdit();
  } else {
    edit->EndEdit();
  }
}
}  // namespace

int16_t cMultiplayerChat::OnOpen() {
  if (cEditor* edit = dynamic_cast<cEditor*>(FindWidget("edit_msg"))) ShowLineBox(edit, false);
  m_Font = FindFontAsset("font_system");
  Layout();
  m_AgeCount = 0;
  return 0;
}

// Enter opens the line box; Enter again sends the line and Escape drops it, and either closes
// the box (OnEdit). A key reaches this screen once for every screen frame that lets it pass, so
// the key that closed the box is used up until the next frame rather than opening it again.
int16_t cMultiplayerChat::OnKey(int16_t code) {
  cEditor* edit = dynamic_cast<cEditor*>(FindWidget("edit_msg"));
  if (edit == nullptr) return 0;
  if (code == m_KeyUsed) return 1;
  if (code == kEnterKey) {
    if (!edit->m_Visible) ShowLineBox(edit, true);
    return 1;
  }
  if (code == kEscapeKey && edit->m_Visible) {
    ShowLineBox(edit, false);
    return 1;
  }
  return 0;
}

int32_t cMultiplayerChat::ColourOfPlayer(const char* name) {
  if (!name) return -1;
  for (int16_t side = 0; side < 8; ++side) {
    const cGameSide* record = cGameScenarioData::SideInGame(side);
    const char* player = record ? record->m_name.GetText() : nullptr;
    if (player && std::strcmp(player, name) == 0) return record->m_colour;
  }
  return -1;
}

int16_t cMultiplayerChat::OnEdit(int32_t, int32_t) {
  cEditor* edit = dynamic_cast<cEditor*>(FindWidget("edit_msg"));
  if (!edit || (edit->m_LastKey != kEnterKey && edit->m_LastKey != kEscapeKey)) return 0;
  m_KeyUsed = edit->m_LastKey;
  const std::string typed = edit->m_Text && edit->m_LastKey == kEnterKey ? edit->m_Text : "";
  ShowLineBox(edit, false);
  if (typed.empty()) return 0;
  cMultiplayerManager* session = cMultiplayerManager::GetInstance();
  const char* name = session->GetPlayerNameById(session->GetLocalPlayerId());
  cChatMessage message;
  std::snprintf(message.text, sizeof(message.text), "[%s]   %s", name ? name : "", typed.c_str());
  message.colour = ColourOfPlayer(name);
  SendToAll(364, message, true);
  edit->SetText("");
  return 0;
}

void cMultiplayerChat::AddLine(const char* text, int32_t colour) {
  if (m_LineCount >= kLines) {
    ScrollUp();
    m_LineCount = kLines - 1;
  }
  const int32_t at = m_LineCount++;
  m_Text[at] = text ? text : "";
  m_Colour[at] = colour;
  m_Width[at] = m_Font && m_Font->m_Font ? m_Font->m_Font->GetTextWidth(m_Text[at].c_str()) : 0;
  m_AgeCount = 0;
  Layout();
}

void cMultiplayerChat::ScrollUp() {
  for (int i = 0; i + 1 < kLines; ++i) {
    m_Text[i] = m_Text[i + 1];
    m_Colour[i] = m_Colour[i + 1];
    m_Width[i] = m_Width[i + 1];
  }
  m_Text[kLines - 1].clear();
  m_Colour[kLines - 1] = 0;
  m_Width[kLines - 1] = 0;
}

void cMultiplayerChat::Age() {
  m_KeyUsed = 0;
  if (m_AgeCount++ < kAgeFrames - 1) return;
  m_AgeCount = 0;
  if (m_LineCount == 0) return;
  ScrollUp();
  --m_LineCount;
  Layout();
}

void cMultiplayerChat::Layout() {
  for (int i = 0; i < kLines; ++i) {
    const bool shown = i < m_LineCount;
    if (cWindow* text = FindWidget(Indexed("str_msg%d", i).c_str())) text->SetText(shown ? m_Text[i].c_str() : "");
    if (cWindow* back = FindWidget(Indexed("icon_msg%d", i).c_str()))
      back->SetSize(shown ? static_cast<int16_t>(m_Width[i] + 22) : 0, shown ? 18 : 0);
    if (cStaticIcon* colour = dynamic_cast<cStaticIcon*>(FindWidget(Indexed("icon_color%d", i).c_str()))) {
      // A colour outside the eight sides' has no picture.
      const bool coloured = shown && m_Colour[i] >= 0 && m_Colour[i] <= 7;
      colour->SetSize(coloured ? 16 : 0, coloured ? 16 : 0);
      if (coloured) colour->SetImage(FindGraphicAsset(Indexed("img_color%d", m_Colour[i]).c_str()));
    }
  }
}
