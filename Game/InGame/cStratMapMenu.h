// The screen that frames the strategic mini-map in a game and in the scenario editor. Its pad
// "strat_pad" turns the pointer into camera moves and orders: a left press or drag centres the
// camera on the pointed world position, a right press orders the selection to the pointed
// cell, and a move target or rally point that waits for its cell takes it from a left press.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"

class cWindow;

class cStratMapMenu : public cVorlMenu, public SingletonBase<cStratMapMenu> {
public:
  // The close button's id, and the pad's mouse sub-kinds the handler takes.
  enum { kMenuButton = 0 };

  // The description of an application mode: the game's in a game, the editor's otherwise.
  static const char* ScreenFileForMode(int32_t mode);
  // Set by a left press on the pad and cleared by the left release; lives with the program.
  static bool IsPadDragging();

  ~cStratMapMenu() override;

  // Unloads the screen, loads the description of the current mode, sets the side's frame
  // picture in a game and opens the screen where the description puts it. False when the
  // description cannot be read: the screen then stays closed and empty.
  virtual bool Rebuild();

  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  int16_t OnOpen() override;
  int16_t OnLBtn(int32_t source, int16_t x, int16_t y, int16_t flag) override;
  int16_t OnRBtn(int32_t source, int16_t x, int16_t y, int16_t flag) override;
  int16_t OnMouse(int32_t source, int16_t x, int16_t y, int16_t flag) override;

  // The pad handler: a pad sub-kind (cPad's kPad...) at a point of the pad.
  void OnPad(int32_t action, int16_t x, int16_t y);
  // A point of the pad to a world position; false without a map or a pad.
  bool PadToWorld(int16_t x, int16_t y, float* wx, float* wy);

  // Virtual-screen points: inside the screen's rectangle, and over its pad.
  bool IsPointInside(int16_t x, int16_t y) const;
  bool IsPointOverPad(int16_t x, int16_t y);
  // The same for the current input handler's mouse; false without a handler.
  bool IsMouseInside() const;
  bool IsMouseOver() const { return IsMouseInside(); }
  bool IsMouseOverPad();

private:
  friend class Singleton<cStratMapMenu>;
  cStratMapMenu();
  cWindow* Pad();
  void CentreCamera(float wx, float wy);
  void CountAction();
};
