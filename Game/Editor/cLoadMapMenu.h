// The editor's load screen: the scenarios of the game's and the user's folders with the size,
// players and description of the chosen one, and the load of one into the editor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"
#include "Game/Scenario/cScenarioFiles.h"

class cEditorScenarioData;
template <class T>
class Singleton;

class cLoadMapMenu : public cVorlMenu, public SingletonBase<cLoadMapMenu> {
public:
  // The open screen, into which the map preview is drawn; null while it is not open.
  static cVorlMenu* GetScreen();

  ~cLoadMapMenu() override;
  int16_t Close() override;
  int16_t OnKey(int16_t code) override;
  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  int16_t OnListSel(int32_t source, int32_t value) override;
  int16_t OnListDbl(int32_t source, int32_t value) override;
  int16_t OnOpen() override;

  using cVorlMenu::Show;  // the plain open stays callable beside this one
  void Show(bool backdrop);
  void FillList();
  // -1 shows "-"; the description and the validity note follow the info read.
  void ShowInfo(int32_t height, int32_t width, int32_t players, bool valid);
  // The folder of a listed name, the name itself when it is not listed.
  std::string FindFolder(const std::string& title) const;
  // Puts the edited scenario back in place of the one the previews were read into.
  void RestoreEditorScenario();
  // 0 cancel, 1 load, 20 a line chosen.
  void Handle(int32_t widget);

  bool m_backdrop = false;
  cScenarioFiles::TitleMap m_catalogue;
  // The full title of each line; a line shows it cut to the list's width.
  std::vector<std::string> m_titles;
  cEditorScenarioData* m_setAside = nullptr;
  // The name of the map being edited, put back when the screen is left without loading.
  std::string m_editedName;

private:
  friend class Singleton<cLoadMapMenu>;
  cLoadMapMenu();
  void Preview(const std::string& title);
};
