/*
 * Answers a refused map import with a message box: a heading from the text library, the file's
 * name as the body and an okay label. A null file gives an empty body.
 */
#include "Game/Editor/EditorMapListener.h"

#include "Framework/Base/cString.h"
#include "Framework/Text/cTextLibrary.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/Map/cMapListener.h"

namespace {
class cEditorMapListener final : public cMapListener {
public:
  void ImportRefused(const char* file) override {
    cTextLibrary* text = cTextLibrary::GetInstance();
    const cString heading(text->GetText("[ERRORIMPORTDATA]"));
    const cString okay(text->GetText("[OKAY]"));
    cMessageBoxMenu::GetInstance()->Show(heading.GetText(), file ? file : "", nullptr, nullptr, okay.GetText());
  }
};
}  // namespace

cMapListener* EditorMapListener() {
  // Built on the first call and kept until the program ends, so the caller must not delete the
  // returned pointer.
  static cEditorMapListener listener;
  return &listener;
}
