#include "Game/FrontEnd/cMoviePlayer.h"

#include "Framework/Base/Singleton.h"

cMoviePlayer* cMoviePlayer::GetInstance() { return Singleton<cMoviePlayer>::Get(); }
bool cMoviePlayer::HasInstance() { return Singleton<cMoviePlayer>::Has(); }
void cMoviePlayer::DestroyInstance() { Singleton<cMoviePlayer>::Destroy(); }
// Not built yet: movie playback; no movie opens, which its callers take as a movie that is over.
void cMoviePlayer::Open(const char*) {
  m_number = 255;
  m_open = false;
}
// Not built yet: movie playback; no movie opens.
void cMoviePlayer::OpenBuiltIn(int number) {
  m_number = number;
  m_open = false;
}
int cMoviePlayer::Update() { return m_open ? FINISHED : NOTHING; }
void cMoviePlayer::Stop() { m_open = false; }
