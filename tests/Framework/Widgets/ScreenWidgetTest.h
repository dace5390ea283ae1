// What the widget tests share: a null device with a recording sprite batch and a small loaded
// font (font 0: 10 pixels a character), a root window of their own, a screen frame that
// records the events reaching it, and graphics and sounds that write down how they were used.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Framework/Core/RootWindow.h"
#include "Framework/Core/cVorlMenu.h"
#include "Framework/Core/cWindow.h"
#include "Framework/Widgets/WidgetNeeds.h"
#include "Framework/Text/FixtureFont.h"
#include "Framework/Text/TextTestDisplay.h"
#include "Framework/Widgets/cDialog.h"
#include "Framework/Widgets/cEditor.h"

namespace screen_test {

// Typed nulls pick the asset forms of the widget constructors over the asset-name forms.
inline cGraphicAsset* const kNoGraphic = nullptr;
inline cAssetFont* const kNoFont = nullptr;

struct DrawCall {
  std::string name;
  int x, y, value, width, height;
  bool operator==(const DrawCall& o) const {
    return name == o.name && x == o.x && y == o.y && value == o.value && width == o.width && height == o.height;
  }
};

inline std::ostream& operator<<(std::ostream& out, const DrawCall& c) {
  return out << c.name << " (" << c.x << ", " << c.y << ", " << c.value << ", " << c.width << ", " << c.height << ")";
}

inline std::vector<DrawCall>& DrawLog() {
  static std::vector<DrawCall> log;
  return log;
}

class FakeGraphic : public cGraphicAsset {
public:
  explicit FakeGraphic(std::string name, int width = 0, int height = 0)
      : m_Name(std::move(name)), m_W(width), m_H(height) {}
  void Draw(int32_t x, int32_t y, int32_t value, int32_t width, int32_t height) override {
    DrawLog().push_back({m_Name, x, y, value, width, height});
  }
  int32_t GetWidth() override { return m_W; }
  int32_t GetHeight() override { return m_H; }

private:
  std::string m_Name;
  int m_W, m_H;
};

class FakeSound : public cAudioAsset {
public:
  void Play() override { ++plays; }
  void Stop() override {}
  int plays = 0;
};

// A font asset of font 0.
struct TestFont : cAssetFont {
  TestFont() { Init("font", 0); }
};

// A widget that only says when it was drawn.
class DrawnWindow : public cWindow {
public:
  explicit DrawnWindow(std::string name) : m_Name(std::move(name)) {}
  int16_t Draw() override {
    DrawLog().push_back({m_Name, GetAbsX(), GetAbsY(), 0, m_Width, m_Height});
    return 0;
  }

private:
  std::string m_Name;
};

// The events that reached the screen, with what the handler answers.
struct EventSink {
  static std::vector<WidgetEvent>& Events() {
    static std::vector<WidgetEvent> events;
    return events;
  }
  static int16_t& Answer() {
    static int16_t answer = 0;
    return answer;
  }
  // Runs inside the handler, as a screen's code would.
  static std::vector<int32_t>& SeenValues() {
    static std::vector<int32_t> values;
    return values;
  }
  static cWindow*& Watched() {
    static cWindow* watched = nullptr;
    return watched;
  }
  static int16_t Handler(WidgetEvent* event) {
    Events().push_back(*event);
    if (Watched()) SeenValues().push_back(Watched()->m_Value);
    return Answer();
  }
  static int Count(int16_t kind) {
    int n = 0;
    for (const WidgetEvent& e : Events()) n += e.kind == kind;
    return n;
  }
};

// The text requests the font system holds, in order.
inline std::vector<TextDrawRequest> QueuedText() {
  std::vector<TextDrawRequest> out;
  cFontSystem* fonts = cFontSystem::GetInstance();
  for (int i = 0; i < fonts->GetQueueCount(); ++i) out.push_back(*fonts->GetRequest(i));
  return out;
}

// A screen without a description: a frame of 400 by 300 whose widgets are given in code. It
// notes the clicks (with the watched widget's value at that moment), keys and edits it gets.
class TestScreen : public cVorlMenu {
public:
  explicit TestScreen(bool modal) {
    m_Loaded = true;
    m_Modal = modal;
    m_Width = 400;
    m_Height = 300;
  }
  int16_t OnClick(int32_t source, int16_t, int16_t) override {
    clicks.push_back(source);
    if (EventSink::Watched()) EventSink::SeenValues().push_back(EventSink::Watched()->m_Value);
    return 0;
  }
  int16_t OnKey(int16_t code) override {
    keys.push_back(code);
    return keyAnswer;
  }
  int16_t OnEdit(int32_t source, int32_t value) override {
    const char* text = cEditor::TextOfEvent(value);
    edits.push_back(std::to_string(source) + ":" + (text ? text : "(none)"));
    return 0;
  }
  std::vector<int32_t> clicks;
  std::vector<int16_t> keys;
  std::vector<std::string> edits;
  int16_t keyAnswer = 0;
};

// A root window covering the virtual screen, torn down with every widget under it.
class WidgetTest : public TextDisplayTest {
protected:
  void SetUp() override {
    TextDisplayTest::SetUp();
    WriteText(temp / "Font.ini", FontIni({{WriteFixtureFont(temp.Path()), 14, "ColorAlpha=255\n"}}));
    ASSERT_TRUE(cFontSystem::GetInstance()->Load((temp / "Font.ini").c_str()));
    ClearMenuAbort();
    m_Root = new cWindow();
    m_Root->m_Input = true;
    m_Root->SetSize(1024, 768);
    RootWindow::Set(m_Root);
    InputState::s_LeftHeld = InputState::s_RightHeld = InputState::s_MiddleHeld = false;
    EventSink::Events().clear();
    EventSink::SeenValues().clear();
    EventSink::Watched() = nullptr;
    EventSink::Answer() = 0;
    DrawLog().clear();
  }

  void TearDown() override {
    InputState::SetFocus(nullptr);
    InputState::SetCapture(nullptr);
    InputState::SetHover(nullptr);
    for (cDialog* frame : m_Frames) delete frame;
    m_Frames.clear();
    RootWindow::Set(nullptr);
    delete m_Root;
    // Device resources go before the device is counted.
    cVorlAssetSystem::Close();
    cFontSystem::DestroyInstance();
    TextDisplayTest::TearDown();
  }

  // A CloseAll elsewhere leaves the stack's abort flag set until some walk meets a screen; a
  // walk over a screen of our own takes it away, so that the first hot key here is not lost.
  void ClearMenuAbort() {
    TestScreen clean(false);
    clean.Open(0, 0);
    cVorlMenu::TakesInput(&clean);
    clean.Close();
  }

  // A screen frame attached to the root with the recording handler.
  cDialog* OpenFrame(int16_t x, int16_t y, int16_t width, int16_t height, bool modal = false) {
    cDialog* frame = new cDialog(static_cast<cGraphicAsset*>(nullptr), width, height);
    frame->Attach(x, y, &EventSink::Handler);
    frame->m_Modal = modal;
    m_Frames.push_back(frame);
    return frame;
  }

  cWindow* m_Root = nullptr;
  std::vector<cDialog*> m_Frames;
};

}  // namespace screen_test
