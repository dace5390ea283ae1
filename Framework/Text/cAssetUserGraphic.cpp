/*
 * Hands its drawing to a game function found by name. The lookup runs in Init and Resolve, and
 * again in Draw while the pointer is null, so the function may be registered late.
 */
#include "Framework/Text/cAssetUserGraphic.h"

#include "Framework/Text/cVorlAssetSystem.h"

cAssetUserGraphic::cAssetUserGraphic()
    : m_Callback(""), m_Width(256), m_Height(256), m_UserValue(0), m_Function(nullptr) {}

void cAssetUserGraphic::Init(const char* tag, const char* callback, int32_t userValue, int32_t width, int32_t height) {
  cAsset::Init(tag, kAssetUserGraphic);
  m_Callback = callback ? callback : "";
  m_UserValue = userValue;
  m_Width = width;
  m_Height = height;
  m_Function = cVorlAssetSystem::GetInstance()->FindUserFunction(m_Callback.GetText());
}

bool cAssetUserGraphic::Resolve() {
  m_Function = cVorlAssetSystem::GetInstance()->FindUserFunction(m_Callback.GetText());
  return true;
}

void cAssetUserGraphic::Draw(int32_t x, int32_t y, int32_t value, int32_t width, int32_t height) {
  if (!m_Function) m_Function = cVorlAssetSystem::GetInstance()->FindUserFunction(m_Callback.GetText());
  if (!m_Function) return;
  UserDrawRecord record{};
  record.x = x;
  record.y = y;
  record.value = value;
  // A width of -1 with m_Width 256 passes 256 to the function, while 0 is passed on as 0.
  record.width = width < 0 ? m_Width : width;
  record.height = height < 0 ? m_Height : height;
  record.stop = 0;
  m_Function(m_UserValue, &record);
}
