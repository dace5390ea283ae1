/*
 * Hands play and stop requests to a game function found by name, both by way of Call. While no
 * function is known, each Call repeats the lookup and drops the request if it fails again.
 */
#include "Framework/Text/cAssetUserSound.h"

#include "Framework/Text/cVorlAssetSystem.h"

cAssetUserSound::cAssetUserSound() : m_Callback(""), m_UserValue(0), m_Function(nullptr) {}

void cAssetUserSound::Init(const char* tag, const char* callback, int32_t userValue) {
  cAsset::Init(tag, kAssetUserSound);
  m_Callback = callback ? callback : "";
  m_UserValue = userValue;
  m_Function = cVorlAssetSystem::GetInstance()->FindUserFunction(m_Callback.GetText());
}

bool cAssetUserSound::Resolve() {
  // Looks the name up afresh even when a function is already held, unlike Call.
  m_Function = cVorlAssetSystem::GetInstance()->FindUserFunction(m_Callback.GetText());
  return true;
}

void cAssetUserSound::Call(uint8_t stop) {
  if (!m_Function) m_Function = cVorlAssetSystem::GetInstance()->FindUserFunction(m_Callback.GetText());
  if (!m_Function) return;
  // Only the stop flag means anything to a user sound.
  UserDrawRecord record{};
  record.stop = stop;
  m_Function(m_UserValue, &record);
}

void cAssetUserSound::Play() { Call(0); }
void cAssetUserSound::Stop() { Call(1); }
