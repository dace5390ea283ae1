// The framework's start-up and close for the game. Minimal bodies: the text library's files,
// the code page, the fonts, the sound volumes, the asset library and the named draw callbacks
// are not brought up yet. These bodies open and close the framework over the engine's window
// and seed the random generator; the framework start-up operations replace this file.
#include "Game/VQRMain/ORVMain.h"

#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Core/cVorl.h"
#include "Framework/Services/cDice.h"
#include "Game/VQRMain/Globals.h"
#include "Game/VQRMain/VQRMainNeeds.h"
#include "Platform/win32/Win32Time.h"

void ORVMain::InitVorlSystem() {
  StartupLogLine("   ORVMain::InitVorlSystem Opening Vorl");
  if (g_Vorl) g_Vorl->Open();
  StartupLogLine("   ORVMain::InitVorlSystem Opening Directory Support");
  cDirectorySupport::GetInstance()->CreateFolders(true);
  StartupLogLine("   ORVMain::InitVorlSystem Opening RNG");
  cDice::GetInstance()->Seed(timeGetTime());
  StartupLogLine("   ORVMain::InitVorlSystem exit");
}

void ORVMain::CloseVorlSystem() {
  cDice::DestroyInstance();
  if (cMusicPlayer* music = MusicPlayer()) music->Shutdown();
  if (g_Vorl && g_Vorl->m_Opened) g_Vorl->Close();
}
