// The editor dialog that binds Lua functions of the scenario's scripts to the events of one
// placed building. Confirming writes the names into the building on the map and into its
// option record together, so that what the map shows is what the scenario file saves.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"
#include "Game/Map/InstanceId.h"

template <class T>
class Singleton;

class cBuildingEvents : public cVorlMenu, public SingletonBase<cBuildingEvents> {
public:
  enum : int32_t { kCancel = 0, kConfirm = 1, kFirstBox = 10, kBoxCount = 10 };
  // The boxes in Tab order; box i edits event slot i.
  static const char* const kBoxes[kBoxCount];

  using cVorlMenu::Show;  // the plain open stays callable beside this one
  // Opens the dialog on the building.
  void Show(InstanceId building);
  int16_t OnOpen() override;
  // Tab or Enter moves on to the next box, from the last to the first.
  int16_t OnEdit(int32_t source, int32_t value) override;
  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  // Letters, digits and "_" only; an empty box passes.
  bool IsValidScriptName(const char* box);
  // False, the popup showing "[NAME_INVALID]" and nothing written, when a box fails; false too
  // when the building or its option record is gone.
  bool Confirm();

  InstanceId m_building = kNoInstance;

private:
  friend class Singleton<cBuildingEvents>;
  cBuildingEvents();
  void Leave();
};
