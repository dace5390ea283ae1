#include "Game/Editor/cSelectHeightColorMapMenu.h"

#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Widgets/cDropList.h"
#include "Framework/Widgets/cListBox.h"
#include "Game/Editor/EditorWidgets.h"
#include "Game/Editor/cNewMapMenu.h"
#include "Game/Editor/cSelectCustomDataMenu.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/OptionsWidgets.h"
#include "Game/Map/cTerrainSystem.h"

namespace {
// The picture kinds, in the order they are listed.
const char* const kImageKinds[] = {".bmp", ".tga", ".png", ".dds"};
}  // namespace

cSelectHeightColorMapMenu::cSelectHeightColorMapMenu() { Load("Assets\\Screens\\SelectHeightMapMenu.xml"); }

void cSelectHeightColorMapMenu::Show(Callback callback, bool heightMap, const char* current, int16_t scheme) {
  m_callback = callback;
  m_heightMode = heightMap ? 1 : 0;
  m_current = current ? current : "";
  m_scheme = scheme;
  Open(-1, -1);
}

int16_t cSelectHeightColorMapMenu::OnOpen() {
  const bool height = m_heightMode != 0;
  frontend::SetWidgetText(this, "str_heading",
                          editor::Text(editor::Text(height ? "[SELECTHEIGHTMAP]" : "[SELECTCOLORMAP]")));
  frontend::SetWidgetText(this, "str_help",
                          editor::Text(editor::Text(height ? "[HEIGHTMAP_HELP]" : "[COLORMAP_HELP]")));
  frontend::SetWidgetState(this, "drop_autotexture", height, height, height ? 0 : 3);
  frontend::SetWidgetState(this, "str_autotexture", height, height, 0);

  m_files.assign(1, editor::Text("[NONE]"));
  int chosen = 0;
  const int folder = height ? cDirectorySupport::kHeightMaps : cDirectorySupport::kColorMaps;
  // The names come grouped by kind, not sorted across kinds: the .bmp files stand before the first
  // .tga.
  for (const char* kind : kImageKinds)
    for (const std::string& name : FileNamesIn(folder, kind)) {
      if (name == m_current) chosen = static_cast<int>(m_files.size());
      m_files.push_back(name);
    }
  if (cListBox* list = editor::FindList(this, "list_files")) {
    list->Clear();
    for (const std::string& name : m_files) list->AddLine(name.c_str());
    list->SetSelection(static_cast<int16_t>(chosen), true, false);
  }
  editor::SetEnabled(this, "butt_okay", true);
  editor::SetEnabled(this, "butt_cancel", true);
  if (height) FillSchemes();
  return 0;
}

void cSelectHeightColorMapMenu::FillSchemes() {
  cDropList* drop = FindDropList(this, "drop_autotexture");
  if (!drop) return;
  drop->Clear();
  drop->AddItem(editor::Text("[NONE]"));
  // The schemes of the game data the new map will use, the custom file's when one is chosen,
  // read into a catalogue of the screen's own: the running map's stays as it is.
  cTerrainSystem terrain;
  // The standard data is loaded first; Reload follows only when the new-map screen exists and has
  // a custom file.
  terrain.LoadTerrainData(nullptr);
  if (cNewMapMenu::HasInstance() && cNewMapMenu::GetInstance()->HasCustomData()) {
    const std::string path =
        editor::Folder(cDirectorySupport::kCustomGameData) + cNewMapMenu::GetInstance()->GetCustomDataFile();
    terrain.Reload(path.c_str());
  }
  for (int i = 0; i < terrain.m_schemeCount; ++i)
    if (terrain.m_schemes[i]) drop->AddItem(editor::Text(terrain.m_schemes[i]->text));
  drop->SetSelection(m_scheme >= 0 && m_scheme < terrain.m_schemeCount ? static_cast<int16_t>(m_scheme + 1) : 0);
}

int16_t cSelectHeightColorMapMenu::OnClick(int32_t source, int16_t, int16_t) {
  if (source != 0 && source != 1) return 0;
  cListBox* list = editor::FindList(this, "list_files");
  const int line = list ? list->GetSelection() : 0;
  const std::string file = line >= 0 && line < static_cast<int>(m_files.size()) ? m_files[line] : m_files.front();
  const int16_t scheme = static_cast<int16_t>(DropChoice(this, "drop_autotexture", 0) - 1);
  Close();
  // A cancel passes an empty name and scheme 0, and 0 is also a scheme index, so the receiver has
  // to go by the first argument.
  if (m_callback) m_callback(source == 1, source == 1 ? cString(file.c_str()) : cString(""), source == 1 ? scheme : 0);
  return 0;
}
