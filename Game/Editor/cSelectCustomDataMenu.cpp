#include "Game/Editor/cSelectCustomDataMenu.h"

#include "Framework/Base/Singleton.h"
#include "Game/GameData/GameDataFile.h"

cSelectCustomDataMenu* cSelectCustomDataMenu::GetInstance() { return Singleton<cSelectCustomDataMenu>::Get(); }
void cSelectCustomDataMenu::DestroyInstance() { Singleton<cSelectCustomDataMenu>::Destroy(); }
bool cSelectCustomDataMenu::IsValidGameDataFile(cString path) { return ::IsValidGameDataFile(path.GetText()); }
