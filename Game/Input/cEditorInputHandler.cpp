#include "Game/Input/cEditorInputHandler.h"

#include "Framework/Base/Singleton.h"

cEditorInputHandler* cEditorInputHandler::GetInstance() { return Singleton<cEditorInputHandler>::Get(); }
bool cEditorInputHandler::HasInstance() { return Singleton<cEditorInputHandler>::Has(); }
void cEditorInputHandler::DestroyInstance() { Singleton<cEditorInputHandler>::Destroy(); }

// Not built yet: the editor handler's own step after a camera move.
void cEditorInputHandler::OnAfterMove() {}
// Not built yet: the editor's tools; only the base's frame step runs.
void cEditorInputHandler::Update() { UpdateFrame(); }
