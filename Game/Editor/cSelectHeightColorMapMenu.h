// The new-map screen's choice of a height map (with the terrain scheme that paints it) from the
// user folder "HeightMaps", or of a colour map from "ColorMaps".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Base/Singleton.h"
#include "Framework/Base/cString.h"
#include "Framework/Core/cVorlMenu.h"

template <class T>
class Singleton;

class cSelectHeightColorMapMenu : public cVorlMenu, public SingletonBase<cSelectHeightColorMapMenu> {
public:
  // Confirmed or not, the chosen file's whole name (empty when cancelled) and the scheme: the
  // index of the chosen terrain scheme, -1 for none.
  using Callback = void (*)(bool confirmed, cString file, int16_t scheme);

  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  int16_t OnOpen() override;

  using cVorlMenu::Show;  // the plain open stays callable beside this one
  void Show(Callback callback, bool heightMap, const char* current, int16_t scheme);

  Callback m_callback = nullptr;
  uint8_t m_heightMode = 1;
  std::string m_current;
  int16_t m_scheme = -1;
  std::vector<std::string> m_files;

private:
  friend class Singleton<cSelectHeightColorMapMenu>;
  cSelectHeightColorMapMenu();
  void FillSchemes();
};
