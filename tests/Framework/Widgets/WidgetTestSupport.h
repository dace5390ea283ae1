// What the widget tests share: a root window for the routers to deliver to, a recorder of the
// events widgets send, and a picture that notes where it was drawn.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Core/RootWindow.h"
#include "Framework/Core/cWindow.h"
#include "Framework/Widgets/WidgetAssetLookup.h"

namespace widget_test {

inline std::vector<WidgetEvent>& Events() {
  static std::vector<WidgetEvent> events;
  return events;
}

inline int16_t RecordEvent(WidgetEvent* event) {
  Events().push_back(*event);
  return 1;
}

// Each draw as "name x,y wxh".
inline std::vector<std::string>& Draws() {
  static std::vector<std::string> draws;
  return draws;
}

struct Picture : cGraphicAsset {
  explicit Picture(const char* name) : name(name) {}
  void Draw(int32_t x, int32_t y, int32_t value, int32_t width, int32_t height) override {
    EXPECT_EQ(value, 0) << "widgets pass 0 as the third value";
    Draws().push_back(name + " " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) + "x" +
                      std::to_string(height));
  }
  std::string name;
};

// A root window with its routers, the events the widgets send and the draws they make.
class WidgetTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(RootWindow::Create(), 0);
    RootWindow::Get()->m_Handler = RecordEvent;
    Events().clear();
    Draws().clear();
  }
  void TearDown() override {
    InputState::SetFocus(nullptr);
    InputState::SetCapture(nullptr);
    InputState::SetHover(nullptr);
    InputState::s_LeftHeld = InputState::s_RightHeld = InputState::s_MiddleHeld = false;
    RootWindow::Destroy();
    Events().clear();
    Draws().clear();
  }
  template <typename T>
  T* Add(T* widget) {
    RootWindow::Get()->AddChild(widget);
    return widget;
  }
  // The kinds and values of the events so far, as "kind:value".
  static std::vector<std::string> EventList() {
    std::vector<std::string> out;
    for (const WidgetEvent& e : Events()) out.push_back(std::to_string(e.kind) + ":" + std::to_string(e.value));
    return out;
  }
};

}  // namespace widget_test
