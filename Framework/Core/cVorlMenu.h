// The base of every screen of the game. A screen is built from its XML screen description;
// opening it attaches its frame to the root window and pushes it on the active-menu stack,
// and the widgets' events come back through the frame to the stack's dispatcher, which calls
// the screens' handlers from the top down to the first modal screen. Game screens derive
// from cVorlMenu and override the handlers they need; handlers return non-zero when handled.
#pragma once

#include <cstdint>

#include "Framework/Base/cString.h"

class cWindow;
class cDialog;
class cGraphicAsset;
struct WidgetEvent;

class cVorlMenu {
public:
  struct WidgetNode {
    WidgetNode* next;
    cWindow* widget;
  };
  struct MenuNode {
    cVorlMenu* menu;
    MenuNode* next;
  };

  enum { kNoFrame = 27 };

  cVorlMenu();
  explicit cVorlMenu(const char* screenFile);
  virtual ~cVorlMenu();

  cVorlMenu(const cVorlMenu&) = delete;
  cVorlMenu& operator=(const cVorlMenu&) = delete;

  // -1, -1 opens at the description's position; 27 when the frame cannot be made.
  virtual int16_t Open(int16_t x, int16_t y);
  virtual void SetPos(int16_t x, int16_t y);
  virtual int16_t Close();
  virtual void Hide();
  virtual void Show();
  virtual int16_t Update(uint32_t time);
  virtual int16_t Draw(uint32_t time);
  virtual int16_t OnTimer(uint32_t time);
  virtual int16_t OnKey(int16_t code);
  virtual int16_t OnMouse(int32_t source, int16_t x, int16_t y, int16_t flag);
  virtual int16_t OnDbl(int32_t source, int16_t x, int16_t y);
  virtual int16_t OnLBtn(int32_t source, int16_t x, int16_t y, int16_t flag);
  virtual int16_t OnRBtn(int32_t source, int16_t x, int16_t y, int16_t flag);
  virtual int16_t OnMBtn(int32_t source, int16_t x, int16_t y, int16_t flag);
  virtual int16_t OnWheel(int32_t source, int16_t flag);
  virtual int16_t OnClick(int32_t source, int16_t x, int16_t y);
  virtual int16_t OnRClick(int32_t source, int16_t x, int16_t y);
  virtual int16_t OnHover(int32_t source, int16_t x, int16_t y, int16_t value);
  virtual int16_t OnEdit(int32_t source, int32_t value);
  virtual int16_t OnListSel(int32_t source, int32_t value);
  virtual int16_t OnListDbl(int32_t source, int32_t value);
  virtual int16_t OnScroll(int32_t source, int32_t value);
  virtual int16_t OnDropSel(int32_t source, int32_t value);
  virtual int16_t OnOpen();
  // Closes the attached menus.
  virtual int16_t OnClose();
  virtual int16_t OnDeactivate();
  virtual int16_t OnActivate();

  // 0, or 25 when the description cannot be read.
  int16_t Load(const char* screenFile);
  void Unload();
  // Exact name; with two of one name the later in the file.
  cWindow* FindWidget(const char* name);
  void AttachMenu(cVorlMenu* menu);
  // The screen description puts its widgets at the head of the list.
  void AddWidget(cWindow* widget);

  // The active-menu stack; its head is the top.
  static void Push(cVorlMenu* menu);
  static void Remove(cVorlMenu* menu);
  static cVorlMenu* Top();
  // A walk from the top that survives menus closing under it.
  static cVorlMenu* First();
  static cVorlMenu* Next();
  static void CloseAll();
  static void TimerAll(uint32_t time);
  static void UpdateAll(uint32_t time);
  static void DrawAll(uint32_t time);
  // The screens from the top down to the first modal one take input.
  static bool TakesInput(cVorlMenu* menu);
  static bool OwnsWindow(cWindow* window);
  static bool AnyModal();
  // The frames' event handler.
  static int16_t DispatchEvent(WidgetEvent* event);

  cString m_ScreenFile;
  bool m_Loaded;
  bool m_Open;
  bool m_Timer;
  bool m_UpdateDraw;
  bool m_Modal;
  cDialog* m_Frame;
  int16_t m_X, m_Y, m_Width, m_Height;
  cGraphicAsset* m_FrameGraphic;
  WidgetNode* m_Widgets;
  MenuNode* m_AttachedMenus;

private:
  void DeleteWidgets();
  void FreeWidgetNodes();
  void CloseAttachedMenus();
  int16_t Route(const WidgetEvent* event);
};
