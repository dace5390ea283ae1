/*
 * Plays a cut scene: a slide show with an optional voice and timed subtitles, described by an XML
 * file in the language's folder. Load fills the player's record, Start sets the slides, voice and
 * music going, and Stop undoes what Start did. While the scene plays, Draw runs from the frame
 * hook and Update from the timer message, both measuring time from m_startTime. The static hooks
 * at the end connect the program's frames, messages and shutdown to the single player, s_CutScene.
 */
#include "Game/FrontEnd/cCutScene.h"

#include <cstring>

#include "Engine/ilib/TextPtr.h"
#include "Engine/ilib/Util.h"
#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Base/cXMLFile.h"
#include "Framework/Core/cVorl.h"
#include "Framework/Services/cSoundSystem.h"
#include "Framework/Text/VorlDisplayLink.h"
#include "Framework/Text/cAssetFont.h"
#include "Framework/Text/cAssetSound.h"
#include "Framework/Text/cFontSystem.h"
#include "Framework/Text/cTextLibrary.h"
#include "Framework/Text/cVorlAssetSystem.h"
#include "Game/FrontEnd/CinematicInput.h"
#include "Game/FrontEnd/cSlideShow.h"
#include "Game/Scenario/StartupLogLine.h"
#include "Platform/win32/Win32Time.h"
#include "Platform/win32/Win32Window.h"

namespace {

// The only player, a static object and not one built on demand; the static hooks work on it
// directly.
cCutScene s_CutScene;
// The skip key pressed over the scene playing.
cSkipKey s_SkipKey;

// Whole characters of the text, at most `limit` bytes, then a terminator of the text's unit.
void CopyWhole(char* out, const char* text, int limit) {
  // The out buffer needs room for limit bytes plus one terminating unit. A character that would
  // pass the limit is left out whole: with a limit of 5 and two-byte characters, 4 bytes are
  // copied. Null text gives an empty string.
  int used = 0;
  if (text) {
    TextPtr p(text);
    while (p.get() != 0) {
      TextPtr next = p;
      next.next();
      const int bytes = static_cast<int>(next.ptr() - p.ptr());
      if (bytes <= 0 || used + bytes > limit) break;
      std::memcpy(out + used, p.ptr(), static_cast<size_t>(bytes));
      used += bytes;
      p = next;
    }
  }
  std::memset(out + used, 0, static_cast<size_t>(text_unit_size()));
}

// The kind is checked here so that callers may cast the result statically. An empty tag, an absent
// asset system and an asset of another kind all give null.
cAsset* FindAsset(const char* tag, int32_t kind) {
  if (!tag || !*tag || !cVorlAssetSystem::HasInstance()) return nullptr;
  cAsset* asset = cVorlAssetSystem::GetInstance()->FindAsset(tag);
  return asset && asset->GetKind() == kind ? asset : nullptr;
}

bool FrameworkActive() { return g_Vorl && g_Vorl->m_Rendering; }

}  // namespace

cCutScene* cCutScene::GetInstance() { return &s_CutScene; }

// Looked up at each use instead of being kept as a pointer. A scene without a voice file gets null
// even if its sound tag names an asset, so that sound is left alone.
cAssetSound* cCutScene::Voice() const {
  if (m_voicePath.empty()) return nullptr;
  return static_cast<cAssetSound*>(FindAsset(m_soundTag.c_str(), kAssetSound));
}

cCutScene::cCutScene() { ClearTexts(); }

cCutScene::~cCutScene() {
  if (m_playing) Stop(true);
}

void cCutScene::ClearTexts() {
  std::memset(m_texts, 0, sizeof m_texts);
  m_textCount = 0;
}

bool cCutScene::Load(const char* file) {
  ClearTexts();
  // Cleared before anything can fail, so that Start refuses a scene whose Load returned false,
  // even if an earlier one had succeeded.
  m_loaded = 0;
  cString language;
  cTextLibrary::GetInstance()->GetLanguageName(language, -1);
  // Without a language name the English folder is used.
  const std::string folder = language.GetText() ? language.GetText() : "English";
  const std::string path = folder + "\\" + (file ? file : "");
  cXMLFile xml;
  XmlElement* root = nullptr;
  if (file && xml.SetFileName(path.c_str()) && xml.Load()) root = xml.FindRoot("CutScene");
  if (!root) {
    StartupLogLine("ERROR: cut scene \"%s\" could not be read; it is skipped\n", path.c_str());
    return false;
  }
  const char* slides = xml.GetAttribute(root, "file");
  m_file = slides ? slides : "";
  const char* voice = xml.GetAttribute(root, "voice");
  m_voicePath.clear();
  if (voice && *voice) {
    m_voicePath = folder + "\\" + voice;
    // A recording missing in the current language is replaced by the path of the English one.
    if (!FileExists(m_voicePath.c_str())) m_voicePath = std::string("English\\") + voice;
  }
  const char* sound = xml.GetAttribute(root, "sound");
  m_soundTag = sound ? sound : "";
  m_textX = Util::saturate16(xml.GetAttributeInt(root, "textx"));
  m_textY = Util::saturate16(xml.GetAttributeInt(root, "texty"));
  m_duration = xml.GetAttributeInt(root, "duration");
  m_voiceDelay = xml.GetAttributeInt(root, "voicedelay");
  m_boxWidth = 800;
  m_boxHeight = 100;
  // A font or sound the asset library lacks gives the default font and no voice.
  const char* fontTag = xml.GetAttribute(root, "font");
  cAsset* font = FindAsset(fontTag, kAssetFont);
  // The font is copied into the player, so Draw does not go back to the asset.
  m_font = font && static_cast<cAssetFont*>(font)->m_Font ? *static_cast<cAssetFont*>(font)->m_Font : cFont();
  cAsset* voiceAsset = FindAsset(m_soundTag.c_str(), kAssetSound);
  // Only names the file; the sample itself is loaded in Start and freed in Stop.
  if (voiceAsset && !m_voicePath.empty()) static_cast<cAssetSound*>(voiceAsset)->SetFile(m_voicePath.c_str(), false);
  if (!voiceAsset && !m_soundTag.empty())
    StartupLogLine("ERROR: cut scene \"%s\": no sound \"%s\"\n", path.c_str(), sound);
  // The record holds twelve texts; later ones are left out.
  bool cut = false;
  for (int32_t i = 0; i < root->count; ++i) {
    // Other entry kinds, and elements not called "Text", are passed over and do not count towards
    // the limit.
    if (root->entries[i].kind != kXmlElement) continue;
    XmlElement* e = root->entries[i].element;
    if (!e->name || std::strcmp(e->name, "Text") != 0) continue;
    if (m_textCount >= kMaxTexts) {
      cut = true;
      break;
    }
    Text& t = m_texts[m_textCount];
    t.time = xml.GetAttributeInt(e, "time");
    // A subtitle may be a tag of the text library, which hands any other text back unchanged.
    const char* text = xml.GetText(e);
    CopyWhole(t.text, text ? cTextLibrary::GetInstance()->GetText(text) : nullptr, kTextBytes);
    // A text's display time is known only once the next one is read: texts at 1000 and 4000 give
    // the first 3000 ms.
    if (m_textCount > 0) {
      Text& before = m_texts[m_textCount - 1];
      before.display = static_cast<int32_t>(static_cast<int64_t>(t.time) - before.time);
    }
    ++m_textCount;
  }
  // The last text lasts until the scene's duration: starting at 4000 in a scene of 10000, it shows
  // for 6000 ms. If the duration lies before its start, the display time is negative and the text
  // never becomes current.
  if (m_textCount > 0) {
    Text& last = m_texts[m_textCount - 1];
    last.display = static_cast<int32_t>(static_cast<int64_t>(m_duration) - last.time);
  }
  if (cut) StartupLogLine("ERROR: cut scene \"%s\": texts after the twelfth are left out\n", path.c_str());
  m_loaded = 1;
  return true;
}

void cCutScene::Start() {
  // Starting a scene that already plays does nothing; otherwise the lowered music volume would be
  // saved as the one to restore.
  if (!FrameworkActive() || m_playing) return;
  if (!m_loaded) {
    StartupLogLine("ERROR: a cut scene that did not load is not played\n");
    return;
  }
  m_voiceStarted = 0;
  // A key held from before the scene ends nothing at its release.
  s_SkipKey.Reset();
  m_slideShow.reset(new cSlideShow());
  m_slideShow->Reset();
  m_slideShow->SetFileName(m_file.c_str());
  m_slideShow->Load();
  m_slideShow->Start();
  if (cAssetSound* voice = Voice()) {
    voice->LoadSample();
    // Without a delay the voice starts here, and the flag keeps Update from playing it a second
    // time. With a delay the flag stays 0 and Update starts it.
    if (m_voiceDelay <= 0) {
      m_voiceStarted = 1;
      voice->Play();
      voice->SetVolume(1.0f);
    }
  }
  // The voice is heard over the music, which plays at a third meanwhile.
  if (cSoundSystem::HasInstance() && cSoundSystem::GetInstance()->IsMusicPlaying()) {
    cSoundSystem* sound = cSoundSystem::GetInstance();
    // The old volume is kept for Stop, and m_musicLowered records that there is something to
    // restore. A volume of 0.9 becomes 0.3 during the scene.
    m_musicVolume = sound->GetMusicVolume();
    sound->SetMusicVolume(m_musicVolume / 3.0f);
    m_musicLowered = 1;
  }
  m_playing = 1;
  // Taken after the slides and voice have loaded, so the loading time does not eat into the first
  // subtitles.
  m_startTime = timeGetTime();
}

void cCutScene::Stop(bool) {
  // An idle player has nothing to end, and the voice's asset may be sounding for someone else.
  if (!m_playing) return;
  // Cleared before the rest is taken down, so a further Stop returns at once.
  m_playing = 0;
  if (cAssetSound* voice = Voice()) {
    voice->Stop();
    voice->FreeSample();
  }
  if (m_slideShow) {
    m_slideShow->Stop();
    m_slideShow.reset();
  }
  if (m_musicLowered) {
    // Restores the volume saved by Start, and only when Start had lowered it.
    if (cSoundSystem::HasInstance()) cSoundSystem::GetInstance()->SetMusicVolume(m_musicVolume);
    m_musicLowered = 0;
  }
}

void cCutScene::Update() {
  if (m_slideShow) m_slideShow->Advance();
  // The unsigned subtraction survives a wrap of the millisecond clock. The flag is set even when
  // there is no voice, so the lookup is made only once.
  if (!m_voiceStarted && static_cast<int64_t>(timeGetTime() - m_startTime) >= m_voiceDelay) {
    m_voiceStarted = 1;
    if (cAssetSound* voice = Voice()) voice->Play();
  }
}

int cCutScene::CurrentText(int32_t elapsed) const {
  for (int i = 0; i < m_textCount; ++i) {
    const Text& t = m_texts[i];
    // Both ends count, and the earlier text wins where two meet: with texts at 1000 and 4000, the
    // first still shows at 4000 and the second from 4001.
    if (t.time <= elapsed && static_cast<int64_t>(elapsed) <= static_cast<int64_t>(t.time) + t.display) return i;
  }
  return -1;
}

// True once some text has begun and none is current. A scene without texts never gets there, so
// Draw does not end it and Stop has to come from elsewhere, such as a key or a click.
bool cCutScene::TextsOver(int32_t elapsed) const {
  if (CurrentText(elapsed) >= 0) return false;
  for (int i = 0; i < m_textCount; ++i)
    if (m_texts[i].time <= elapsed) return true;
  return false;
}

void cCutScene::Draw() {
  if (!m_playing) return;
  IDirect3DDevice9* device = VorlDisplayLink::GetDevice();
  if (device) device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  if (g_Vorl) g_Vorl->BeginSprites();
  if (m_slideShow) m_slideShow->Draw();
  const uint32_t since = timeGetTime() - m_startTime;
  // Limited to the largest signed value, so that a very long scene does not turn into a negative
  // time.
  const int32_t elapsed = since > 0x7fffffffu ? 0x7fffffff : static_cast<int32_t>(since);
  const int current = CurrentText(elapsed);
  // m_textX is the middle of the box: at 512, with a width of 800, the box starts at 112.
  if (current >= 0)
    m_font.DrawTextBox(static_cast<int16_t>(m_textX - m_boxWidth / 2), m_textY, m_boxWidth, m_boxHeight,
                       m_texts[current].text, kJustifyCenter | kJustifyTop, 255, -1, -1, -1);
  if (g_Vorl) g_Vorl->EndSprites();
  // Comes after the sprites have ended, so that the black rectangles cover the slides and the
  // subtitle.
  DrawClears();
  // Before the first text nothing ends the scene; after the last one it is over.
  if (current < 0 && TextsOver(elapsed)) Stop();
}

void cCutScene::DrawClears() {
  IDirect3DDevice9* device = VorlDisplayLink::GetDevice();
  if (!device || !m_slideShow || g_ScreenWidth <= 0 || g_ScreenHeight <= 0) return;
  // The rectangles are laid out for a 1024 by 768 screen: at a width of 1280 the factor is 1.25,
  // and an x of 100 becomes 125.
  const float fx = static_cast<float>(g_ScreenWidth) / 1024.0f;
  const float fy = static_cast<float>(g_ScreenHeight) / 768.0f;
  for (const cSlideShow::ClearRect& c : m_slideShow->m_clears) {
    // A rectangle that would reach below the bottom edge grows upwards from it instead.
    const int32_t top = c.y < g_ScreenHeight - c.height ? c.y : g_ScreenHeight - c.height;
    D3DRECT rect;
    rect.x1 = static_cast<LONG>(c.x * fx);
    rect.y1 = static_cast<LONG>(static_cast<float>(top) * fy);
    rect.x2 = static_cast<LONG>(static_cast<float>(c.x + c.width) * fx);
    rect.y2 = static_cast<LONG>(static_cast<float>(c.y + c.height) * fy);
    // A rectangle that scaling or its own size leaves empty is skipped.
    if (rect.x2 > rect.x1 && rect.y2 > rect.y1) device->Clear(1, &rect, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  }
}

void cCutScene::CutSceneStartupHook() {}

void cCutScene::CutSceneShutdownHook() {
  // Ends a playing scene at shutdown, so the static object's destructor finds nothing left to
  // stop.
  if (s_CutScene.m_playing) s_CutScene.Stop(true);
}

bool cCutScene::CutScenePlaying() { return s_CutScene.m_playing != 0; }

void cCutScene::CutSceneFrameHook() {
  if (s_CutScene.m_playing) s_CutScene.Draw();
}

// Returns true for the messages the scene keeps to itself. Without an active framework it takes
// none.
bool cCutScene::CutSceneInputFilter(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (!FrameworkActive()) return false;
  switch (message) {
    case WM_ACTIVATE:
      // Both gaining and losing activation end the scene. Losing it also clears m_Rendering, after
      // which FrameworkActive makes this filter decline further messages.
      g_Vorl->m_Rendering = LOWORD(wParam) != 0;
      s_SkipKey.Reset();
      s_CutScene.Stop();
      return true;
    case WM_KEYDOWN: s_SkipKey.Press(wParam); return true;
    case WM_KEYUP:
      // A key ends the scene at its release, and only if s_SkipKey accepts it as the end of a
      // press made during the scene.
      if (s_SkipKey.Released(wParam)) s_CutScene.Stop();
      return true;
    case WM_CHAR: return true;
    case WM_LBUTTONUP:
      // A release soon after the start is swallowed without effect, for it may belong to the click
      // that began the scene.
      if (timeGetTime() - s_CutScene.m_startTime >= kClickGuardMs) s_CutScene.Stop();
      return true;
    case WM_TIMER: s_CutScene.Update(); return true;
    default: return IsSwallowedPointerMessage(message);
  }
}
