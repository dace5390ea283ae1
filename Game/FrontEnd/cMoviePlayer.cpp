/*
 * Plays a movie file through the engine's video and draws its current picture scaled to the
 * screen. PlayIndex and PlayFile open a file only when no movie is open, Update feeds the video
 * the time since its own first call, and DrawFrame draws nothing until a picture has arrived. To
 * skip, the input filter only clears the application's playing flag. MovieFrameHook lets the
 * application advance an asynchronous movie and then draws whatever picture is there.
 */
#include "Game/FrontEnd/cMoviePlayer.h"

#include "Engine/ar3d/Sysar.h"
#include "Engine/ilib/Util.h"
#include "Framework/Base/cFile.h"
#include "Framework/Core/cVorl.h"
#include "Framework/Text/cVorlCursor.h"
#include "Game/Scenario/StartupLogLine.h"
#include "Game/VQRMain/ORVMain.h"
#include "Platform/d3dx/D3DX9Math.h"
#include "Platform/d3dx/D3DX9Sprite.h"
#include "Platform/win32/Win32Input.h"
#include "Platform/win32/Win32Time.h"
#include "Platform/win32/Win32Window.h"

namespace {

// Slot i holds the movie of index i + 1.
const char kMovieTable[1][32] = {"MOVIE\\PYL Intro.wmv"};
const int kMovieCount = 1;

}  // namespace

cMoviePlayer::cMoviePlayer() { m_sound.init(); }

cMoviePlayer::~cMoviePlayer() {
  // The video was opened with a pointer to m_sound, so it is closed before the samples are freed.
  Stop();
  m_sound.free_samples();
}

void cMoviePlayer::PlayIndex(int index) {
  if (index < 1 || index > kMovieCount) return;
  m_number = index;
  // Zero makes the next Update take its own time as the start, so the time spent opening the file
  // does not count as playing time.
  m_startTime = 0;
  if (!IsOpen()) Open(kMovieTable[index - 1]);
}

void cMoviePlayer::PlayFile(const char* path) {
  m_number = kFileMovie;
  m_startTime = 0;
  if (!IsOpen() && path) Open(path);
}

void cMoviePlayer::Open(const char* path) {
  if (!Util::file_exists(path)) {
    StartupLogLine("WARNING: movie \"%s\" not found; it is skipped\n", path);
    return;
  }
  // The size is read through a separate file object first, so an empty or unreadable file is
  // logged and never reaches the video.
  cFile file;
  const bool readable = file.Open(path, kFileRead);
  const int32_t size = readable ? file.GetSize() : 0;
  if (readable) file.Close();
  if (size <= 0) {
    StartupLogLine("WARNING: movie \"%s\" is empty or unreadable; it is skipped\n", path);
    return;
  }
  // Cleared so that GetFrameTexture offers nothing until the new movie has delivered a picture of
  // its own.
  m_picture = false;
  m_video.open(path, &m_sound);
  if (!IsOpen()) {
    StartupLogLine("WARNING: movie \"%s\" could not be played; it is skipped\n", path);
    return;
  }
  float scale = 1.0f;
  Fit(g_ScreenWidth, g_ScreenHeight, m_video.width, m_video.height, &scale, &m_offset[0], &m_offset[1]);
  m_scale[0] = m_scale[1] = scale;
}

// A 640 by 480 video on a 1920 by 1080 screen has ratios 3 and 2.25; the scale is 2.25, the
// picture is 1440 wide, and the offsets are 240 and 0. A video without a size gets scale 1 and no
// offset, which avoids a division by zero.
void cMoviePlayer::Fit(int screenWidth, int screenHeight, int videoWidth, int videoHeight, float* scale, float* offsetX,
                       float* offsetY) {
  if (videoWidth <= 0 || videoHeight <= 0) {
    *scale = 1.0f;
    *offsetX = *offsetY = 0.0f;
    return;
  }
  const float sx = static_cast<float>(screenWidth) / static_cast<float>(videoWidth);
  const float sy = static_cast<float>(screenHeight) / static_cast<float>(videoHeight);
  *scale = sx < sy ? sx : sy;
  *offsetX = (static_cast<float>(screenWidth) - static_cast<float>(videoWidth) * *scale) / 2.0f;
  *offsetY = (static_cast<float>(screenHeight) - static_cast<float>(videoHeight) * *scale) / 2.0f;
}

void cMoviePlayer::Stop() {
  m_video.close();
  m_picture = false;
  m_startTime = 0;
  m_stopTime = sys.game_time;
}

int cMoviePlayer::Update() {
  if (!IsOpen()) return NOTHING;
  const uint32_t now = timeGetTime();
  uint32_t elapsed = 0;
  if (m_startTime == 0) {
    // Zero is the mark for not started, so a clock that reads exactly 0 is stored as 1.
    m_startTime = now ? now : 1;
    m_lastPictureTime = m_startTime;
  } else {
    // The unsigned difference stays right when the millisecond counter wraps: a start of
    // 0xFFFFFFF0 and a now of 0x10 give 32.
    elapsed = now - m_startTime;
  }
  const int status = m_video.update(elapsed);
  if (status == NEW_FRAME || status == FINISHED_NEW_FRAME) {
    m_lastPictureTime = now;
    m_picture = true;
  }
  // The video is not closed here; the returned status alone tells the caller that the movie is
  // over.
  if (status == PLAYING && now - m_lastPictureTime >= kStallMs) {
    StartupLogLine("WARNING: movie shows no picture for %u ms; it is ended\n", static_cast<unsigned>(kStallMs));
    return FINISHED;
  }
  return status;
}

IDirect3DTexture9* cMoviePlayer::GetFrameTexture() const {
  if (!IsOpen() || !m_picture || m_video.display_texture == nullptr) return nullptr;
  return m_video.display_texture->texture;
}

void cMoviePlayer::DrawFrame() {
  IDirect3DTexture9* texture = GetFrameTexture();
  if (!texture || !g_Vorl || !g_VorlSprite) return;
  g_Vorl->BeginSprites();
  const RECT source = {0, 0, m_video.width, m_video.height};
  const D3DXVECTOR2 scale(m_scale[0], m_scale[1]);
  const D3DXVECTOR2 move(m_offset[0], m_offset[1]);
  D3DXMATRIX matrix;
  // With no centres and no rotation, the picture is scaled about the origin and then moved, so the
  // offsets stay in screen pixels and are not scaled themselves.
  D3DXMatrixTransformation2D(&matrix, nullptr, 0.0f, &scale, nullptr, 0.0f, &move);
  g_VorlSprite->SetTransform(&matrix);
  g_VorlSprite->Draw(texture, &source, nullptr, nullptr, 0xFFFFFFFFu);
  g_Vorl->EndSprites();
}

bool cMoviePlayer::MovieInputFilter(HWND, UINT message, WPARAM, LPARAM) {
  if (!g_Vorl || !g_Vorl->m_Rendering) return false;
  switch (message) {
    case WM_SETCURSOR: {
      SetCursor(nullptr);
      const bool shown =
          cVorlCursor::GetCurrent() != nullptr && !cVorlCursor::IsSoftwareCursor() && cVorlCursor::GetHideCount() <= 0;
      // The Windows cursor is off at this point; the device's cursor shows only when a current
      // cursor exists, is not a software one and is not hidden.
      if (g_CursorDevice) g_CursorDevice->ShowCursor(shown ? TRUE : FALSE);
      return true;
    }
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN: return true;
    // A skip happens on the release, so the press that ends a movie does not reach the screen
    // that follows it.
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
      // The first release clears the flag, so later ones are consumed without logging a second
      // skip.
      if (ORVMain::HasInstance() && ORVMain::GetInstance()->m_moviePlaying) {
        ORVMain::GetInstance()->m_moviePlaying = 0;
        StartupLogLine("Movie: movie skipped by the player\n");
      }
      return true;
    // The range covers the right and middle buttons and the wheel; mouse movement lies below it
    // and passes through.
    default: return message >= WM_RBUTTONDOWN && message <= WM_MOUSEWHEEL;
  }
}

void cMoviePlayer::MovieFrameHook() {
  if (ORVMain::HasInstance()) {
    ORVMain* app = ORVMain::GetInstance();
    // The update runs before the draw, so DrawFrame works from the state it leaves.
    if (app->m_moviePlaying && app->m_movieAsync) app->UpdateMovie();
  }
  if (HasInstance()) GetInstance()->DrawFrame();
}
