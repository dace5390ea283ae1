/*
 * Shows one page of the race book at a time: OpenPage checks the page number, stores it with the
 * mortal flag and opens the screen, and OnOpen reads both back to load the picture and set the
 * texts. PageOf decides for all of them which pages exist. The texture belongs to the screen and
 * is let go on closing, on reopening and in the destructor.
 */
#include "Game/FrontEnd/cRaceBookMenu.h"

#include <cstdio>
#include <new>
#include <string>

#include "Framework/Text/cVorlTexture.h"
#include "Game/FrontEnd/FrontEndWidgets.h"

namespace {

// The body text has no field, as OnOpen derives its tag from the heading.
struct Page {
  const char* heading;
  const char* picture;
};

// Both tables are indexed by page number and need all kPages entries: a missing one would hold
// null pointers, which OnOpen cannot turn into a string.
const Page kAges[cRaceBookMenu::kPages] = {{"[EARLYBRONZEAGE]", "Assets\\vqr\\EarlyBronzePicture.tga"},
                                           {"[LATEBRONZEAGE]", "Assets\\vqr\\LateBronzePicture.tga"},
                                           {"[IRONAGE]", "Assets\\vqr\\IronPicture.tga"},
                                           {"[ROMANAGE]", "Assets\\vqr\\RomanPicture.tga"},
                                           {"[MIDDLEAGES]", "Assets\\vqr\\MiddlePicture.tga"},
                                           {"[MODERNAGE]", "Assets\\vqr\\ModernPicture.tga"},
                                           {"[FUTUREAGE]", "Assets\\vqr\\FuturePicture.tga"}};
const Page kRealms[cRaceBookMenu::kPages] = {
    {"[REALMOFBEASTS]", "Assets\\vqr\\BeastPicture.tga"},  {"[REALMOFNIGHTMARE]", "Assets\\vqr\\NightmarePicture.tga"},
    {"[REALMOFSHADOW]", "Assets\\vqr\\ShadowPicture.tga"}, {"[REALMOFICE]", "Assets\\vqr\\IcePicture.tga"},
    {"[REALMOFPLAGUE]", "Assets\\vqr\\PlaguePicture.tga"}, {"[REALMOFSERPENTS]", "Assets\\vqr\\SerpentPicture.tga"},
    {"[REALMOFFIRE]", "Assets\\vqr\\FirePicture.tga"}};

const Page* PageOf(int page, bool mortal) {
  if (page < 0 || page >= cRaceBookMenu::kPages) return nullptr;
  return mortal ? &kAges[page] : &kRealms[page];
}

}  // namespace

cRaceBookMenu::cRaceBookMenu() : cVorlMenu("Assets\\Screens\\RaceBook.xml") {}
cRaceBookMenu::~cRaceBookMenu() { ReleasePicture(); }

const char* cRaceBookMenu::HeadingTag(int page, bool mortal) {
  const Page* p = PageOf(page, mortal);
  return p ? p->heading : nullptr;
}
const char* cRaceBookMenu::PictureFile(int page, bool mortal) {
  const Page* p = PageOf(page, mortal);
  return p ? p->picture : nullptr;
}

bool cRaceBookMenu::OpenPage(int page, int mortal) {
  if (!PageOf(page, mortal != 0)) return false;
  cRaceBookMenu* book = GetInstance();
  if (!book) return false;
  // A page already open is shut first, so its picture goes before the new one is made.
  if (book->m_Open) book->Close();
  // Both must be set before Open, because OnOpen picks the page by them.
  book->m_page = static_cast<int16_t>(page);
  book->m_mortal = mortal ? 1 : 0;
  book->Open(-1, -1);
  return book->m_Open;
}

void cRaceBookMenu::ReleasePicture() {
  if (!m_picture) return;
  m_picture->Release();
  delete m_picture;
  // Cleared so that a second call does nothing; Close, OnOpen and the destructor may follow one
  // another.
  m_picture = nullptr;
}

int16_t cRaceBookMenu::OnOpen() {
  const Page* page = PageOf(m_page, m_mortal != 0);
  if (!page) return 0;
  std::snprintf(m_pictureFile, sizeof m_pictureFile, "%s", page->picture);
  ReleasePicture();
  m_picture = new (std::nothrow) cVorlTexture();
  // A picture that cannot be made leaves the page without it; the texts still show.
  if (m_picture && m_picture->Load(m_pictureFile, 1, true) != kTextureOk) ReleasePicture();
  frontend::SetWidgetText(this, "str_heading", frontend::Text(page->heading));
  // Each page's body text is its heading's tag with "_TEXT".
  std::string body = page->heading;
  // Goes in before the closing bracket: "[IRONAGE]" becomes "[IRONAGE_TEXT]".
  body.insert(body.size() - 1, "_TEXT");
  frontend::SetWidgetText(this, "str_text", frontend::Text(body.c_str()));
  frontend::SetWidgetState(this, "butt_done", true, true, 0);
  return 0;
}

int16_t cRaceBookMenu::Close() {
  // The picture goes first, so none is held once the book is shut.
  ReleasePicture();
  return cVorlMenu::Close();
}

int16_t cRaceBookMenu::OnClick(int32_t source, int16_t, int16_t) {
  if (source == kDone) Close();
  return 0;
}

void cRaceBookMenu::DrawPicture() {
  // Place and size come from the class constants; the callback's record is not used.
  if (m_picture)
    m_picture->Draw(0, 0, kPictureWidth, kPictureHeight, kPictureX, kPictureY, kPictureWidth, kPictureHeight, 0.0f,
                    false);
}

void RaceBookPictureCallback(int32_t, UserDrawRecord*) {
  if (cRaceBookMenu::HasInstance() && cRaceBookMenu::GetInstance()->m_Open) cRaceBookMenu::GetInstance()->DrawPicture();
}
