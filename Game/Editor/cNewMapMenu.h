// The editor's new-map screen: a map of a chosen size, optionally with a custom game-data file,
// a height map and a colour map. While it is open the map system takes its size for a map
// set up without a file.
#pragma once

#include <cstdint>
#include <string>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"
#include "Game/Scenario/cScenarioFiles.h"

template <class T>
class Singleton;

class cNewMapMenu : public cVorlMenu, public SingletonBase<cNewMapMenu> {
public:
  enum { kSmallest = 100, kSizeStep = 25 };

  // The screen while it is open, else null: the map system's question.
  static cNewMapMenu* GetOpenInstance();

  int16_t Close() override;
  int16_t OnKey(int16_t code) override;
  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  int16_t OnEdit(int32_t source, int32_t value) override;
  int16_t OnScroll(int32_t source, int32_t value) override;
  int16_t OnOpen() override;

  using cVorlMenu::Show;
  void Show(bool backdrop);
  // A new map of the screen's size under the name, which must be a plain name.
  void CreateMap(const char* name);
  std::string GetCustomDataFile() const { return m_customFile; }
  std::string GetHeightMapFile() const { return m_heightFile; }
  std::string GetColorMapFile() const { return m_colorFile; }
  bool HasCustomData() const;
  bool HasHeightMap() const;
  bool HasColorMap() const;
  // A bar position to a size: 100 and up, in whole steps of 25.
  static int16_t SizeOf(int32_t position);

  int16_t m_width = kSmallest;
  int16_t m_height = kSmallest;
  cScenarioFiles::TitleMap m_catalogue;
  bool m_backdrop = false;
  std::string m_customFile;
  std::string m_heightFile;
  std::string m_colorFile;
  int16_t m_scheme = 0;

private:
  friend class Singleton<cNewMapMenu>;
  cNewMapMenu();
};
