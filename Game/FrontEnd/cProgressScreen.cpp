/*
 * Fills the loading screen and paints its bar: Open picks tip and picture and sets the range, and
 * SetProgress then moves m_current within it. Painting comes in through ProgressScreenDrawBar,
 * whose record gives the bar's rectangle, and FilledWidth turns current and maximum into a width.
 * Timer ticks and clicks do nothing here.
 */
#include "Game/FrontEnd/cProgressScreen.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "Framework/Base/cXMLFile.h"
#include "Framework/Core/cWindow.h"
#include "Framework/Text/cAsset.h"
#include "Framework/Text/cAssetBitmap.h"
#include "Framework/Text/cAssetBitmapImage.h"
#include "Framework/Text/cTextLibrary.h"
#include "Framework/Text/cVorlAssetSystem.h"
#include "Framework/Text/cVorlTexture.h"
#include "Framework/Widgets/WidgetAssetLookup.h"
#include "Game/FrontEnd/FrontEndWidgets.h"

namespace {

cAsset* FindAsset(const char* tag) {
  return cVorlAssetSystem::HasInstance() ? cVorlAssetSystem::GetInstance()->FindAsset(tag) : nullptr;
}

// A tip longer than the screen holds is cut, but never inside a character of several bytes.
std::string CutTip(const char* text) {
  size_t length = std::strlen(text);
  if (length <= cProgressScreen::kMaxTip) return text;
  length = cProgressScreen::kMaxTip;
  // Steps back over continuation bytes to the character's first byte. If a three-byte character
  // fills bytes 1022 to 1024, byte 1023 is a continuation byte, start moves to 1022 and the cut
  // falls there, before the character.
  size_t start = length;
  while (start > 0 && length - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  if (start < length && static_cast<unsigned char>(text[start]) >= 0xC0) length = start;
  return std::string(text, length);
}

void HideCampaignText(cVorlMenu* menu) {
  if (cWindow* w = menu->FindWidget("icon_campaigninfo_txt")) w->m_Visible = false;
}

}  // namespace

cProgressScreen::cProgressScreen() : cVorlMenu("Assets\\Screens\\ProgressScreen.xml") {
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  // Folds the clock's two halves into 32 bits. SeedRandom turns a zero into 1, since xorshift
  // started at 0 yields 0 forever.
  SeedRandom(static_cast<uint32_t>(now) ^ static_cast<uint32_t>(static_cast<uint64_t>(now) >> 32));
}
cProgressScreen::~cProgressScreen() = default;

int32_t cProgressScreen::NextRandom(int32_t count) {
  // xorshift32: a stream of the screen's own.
  m_random ^= m_random << 13;
  m_random ^= m_random >> 17;
  m_random ^= m_random << 5;
  // A count of 0 or 1 gives 0, though the stream has still advanced.
  return count > 1 ? static_cast<int32_t>(m_random % static_cast<uint32_t>(count)) : 0;
}

std::string cProgressScreen::PickTip() {
  cString path;
  cTextLibrary::GetInstance()->GetLanguageName(path, -1);
  path.Append("\\TipOfTheDay.xml");
  cXMLFile xml;
  if (!xml.SetFileName(path.GetText()) || !xml.Load()) return "";
  XmlElement* root = xml.FindRoot("Tips");
  if (!root) return "";
  const int32_t index = NextRandom(xml.CountChildrenNamed(root, "Tip"));
  // Every child counts when skipping, whatever its name.
  XmlElement* e = xml.FirstChild(root);
  for (int32_t i = 0; e && i < index; ++i) e = xml.NextChild();
  const char* text = e ? xml.GetText(e) : nullptr;
  return text ? CutTip(text) : "";
}

void cProgressScreen::LoadPicture() {
  // The number runs from 00 to 04. m_picture is filled even when the asset is not found below.
  std::snprintf(m_picture, sizeof m_picture, "Assets\\VQR\\LoadImage%02d.tga", NextRandom(kPictureCount));
  cAsset* asset = FindAsset("bmp_loadimage");
  cAssetBitmap* bitmap = dynamic_cast<cAssetBitmap*>(asset);
  if (!bitmap) return;
  bitmap->m_Path = m_picture;
  if (bitmap->m_Texture) bitmap->m_Texture->Reload(m_picture);
}

void cProgressScreen::Open(int32_t maximum) {
  m_full = FindGraphicAsset("img_progress_full");
  m_glow = FindGraphicAsset("img_progress_glow");
  const std::string tip = PickTip();
  frontend::SetWidgetText(this, "str_message", tip.empty() ? "" : frontend::Text(tip.c_str()));
  LoadPicture();
  // Clamped to what int16_t holds: 40000 becomes 32767, and a negative maximum becomes 0, which
  // leaves the bar empty.
  m_maximum = static_cast<int16_t>(maximum < 0 ? 0 : maximum > INT16_MAX ? INT16_MAX : maximum);
  m_current = 0;
  cVorlMenu::Open(-1, -1);
}

void cProgressScreen::SetProgress(int32_t value) {
  m_current = static_cast<int16_t>(value > m_maximum ? m_maximum : value < 0 ? 0 : value);
}

void cProgressScreen::SetText(const char* tag) {
  frontend::SetWidgetText(this, "str_valuetext", frontend::Text(tag ? tag : ""));
}

int16_t cProgressScreen::Close() { return cVorlMenu::Close(); }

void cProgressScreen::Show() {
  cVorlMenu::Show();
  HideCampaignText(this);
}

int16_t cProgressScreen::OnTimer(uint32_t) { return 0; }
int16_t cProgressScreen::OnClick(int32_t, int16_t, int16_t) { return 0; }

int16_t cProgressScreen::OnOpen() {
  HideCampaignText(this);
  return 0;
}

int32_t cProgressScreen::FilledWidth(int32_t width) const {
  if (m_maximum <= 0 || width <= 0) return 0;
  // Multiplies in 64 bits before dividing, so the product cannot overflow and the fraction is not
  // lost early: width 400 at 3 of 8 gives 1200 / 8 = 150.
  return static_cast<int32_t>(static_cast<int64_t>(width) * m_current / m_maximum);
}

void cProgressScreen::DrawBar(const UserDrawRecord& record) {
  const int32_t filled = FilledWidth(record.width);
  if (filled < 1) return;
  // A bitmap image shows only its left part, uncovered as the value grows; another kind of graphic
  // is drawn at the filled width instead.
  if (cAssetBitmapImage* full = dynamic_cast<cAssetBitmapImage*>(m_full))
    full->DrawPart(0, 0, record.x, record.y, 0, filled, record.height, filled, record.height);
  else if (m_full)
    m_full->Draw(record.x, record.y, 0, filled, record.height);
  // Set against the filled end: x 100 with 150 filled puts the glow's left edge at 239.
  if (m_glow) m_glow->Draw(record.x + filled - kGlowLeft, record.y - kGlowAbove, 0, -1, -1);
}

void ProgressScreenDrawBar(int32_t, UserDrawRecord* record) {
  if (record && cProgressScreen::HasInstance() && cProgressScreen::GetInstance()->m_Open)
    cProgressScreen::GetInstance()->DrawBar(*record);
}
