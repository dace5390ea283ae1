// The base of every widget, of every screen's frame and of the root window: a rectangle in
// its parent's coordinates with a name, a text, a value, flags, a list of children, an event
// handler and the windows to draw on top of everything else in this frame. The input
// routers and the draw pass reach widgets only through the virtual operations below.
#pragma once

#include <cstdint>
#include <vector>

struct WidgetEvent;

// Receives the events a widget sends upward; non-zero means handled.
typedef int16_t (*WidgetEventHandler)(WidgetEvent* event);

class cWindow {
public:
  enum { kNameSize = 25 };

  cWindow();
  virtual ~cWindow();

  // Handlers return non-zero when they handled the input; coordinates are local.
  virtual void Reset();
  virtual void SetPos(int16_t x, int16_t y);
  virtual void SetSize(int16_t width, int16_t height);
  virtual void SetText(const char* text);
  virtual void SetValue(int32_t value);
  virtual int16_t OnMove(int16_t x, int16_t y);
  virtual int16_t OnMDown(int16_t x, int16_t y);
  virtual int16_t OnMUp(int16_t x, int16_t y);
  virtual int16_t OnRDown(int16_t x, int16_t y);
  virtual int16_t OnRUp(int16_t x, int16_t y);
  virtual int16_t OnRDrag(int16_t x, int16_t y);
  virtual int16_t OnLDown(int16_t x, int16_t y);
  virtual int16_t OnLUp(int16_t x, int16_t y);
  virtual int16_t OnLDrag(int16_t x, int16_t y);
  virtual int16_t OnLDbl(int16_t x, int16_t y);
  virtual int16_t OnKey(int16_t code);
  virtual int16_t OnTimer(uint32_t time);
  virtual int16_t Draw();
  virtual int16_t OnHover(bool on);
  virtual int16_t OnWheel(int16_t x, int16_t y, int16_t delta);
  virtual bool WantsMove();
  virtual int16_t DrawTree();

  // Grows the text buffer to hold length characters and the terminator. A new buffer does
  // not keep the old text: callers write the text right after.
  void EnsureTextCapacity(int length);

  // The new child goes to the head: newest first for input, drawn last (on top).
  void AddChild(cWindow* child);
  void RemoveChild(cWindow* child);
  void BringToFront();

  int GetAbsX() const;
  int GetAbsY() const;

  // x, y in the parent's coordinates. The claiming test passes over children that do not
  // take clicks; the plain one returns the first child hit.
  cWindow* HitTest(int x, int y);
  cWindow* HitTestPlain(int x, int y);

  // To this window's handler when it has one (true); else on to the parent (false).
  bool SendEvent(WidgetEvent* event);

  // Drawn after the children in this frame only; each window once.
  void AddOverlay(cWindow* window);

  char m_Name[kNameSize];
  bool m_Visible;
  bool m_Input;
  bool m_Modal;  // hides the older siblings from the hit tests
  bool m_Click;  // the claiming hit test stops at it
  int16_t m_State;
  int16_t m_X, m_Y, m_Width, m_Height;
  cWindow* m_Prev;
  cWindow* m_Next;
  cWindow* m_FirstChild;
  cWindow* m_LastChild;
  cWindow* m_Parent;
  char* m_Text;
  uint16_t m_TextCapacity;
  WidgetEventHandler m_Handler;
  int32_t m_Value;
  int16_t m_Group;
  std::vector<cWindow*> m_Overlays;

private:
  cWindow(const cWindow&) = delete;
  cWindow& operator=(const cWindow&) = delete;

  cWindow* Hit(int x, int y, bool claiming);
  bool Contains(int x, int y) const;
};
