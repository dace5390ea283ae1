// A screen whose widgets' events all arrive in one plain handler function: clicks, edits, list
// and drop-list selections and scroll moves reach it with the widget's id alone, and the handler
// reads the widget's new state from the widget itself. The editor's panes, its panel and level
// menu, and several in-game screens are built on it. The editor's panes are also singletons of
// one shape (cEditorPane below): made on first use, destroyed when the editor panel closes.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"
#include "Game/Map/InstanceId.h"

template <class T>
class cSimpleMenu : public cVorlMenu {
public:
  using Handler = int16_t (*)(cSimpleMenu<T>* menu, int32_t widget);

  ~cSimpleMenu() override = default;

  // The further arguments of an event are not passed on; without a handler (while the screen
  // is still being built) the event does nothing.
  int16_t OnClick(int32_t source, int16_t, int16_t) override { return Forward(source); }
  int16_t OnEdit(int32_t source, int32_t) override { return Forward(source); }
  int16_t OnListSel(int32_t source, int32_t) override { return Forward(source); }
  int16_t OnScroll(int32_t source, int32_t) override { return Forward(source); }
  int16_t OnDropSel(int32_t source, int32_t) override { return Forward(source); }

  Handler m_handler = nullptr;

protected:
  cSimpleMenu() = default;

  // The last steps of a screen's construction, after its own members: the description, then
  // the handler, so that nothing the description sends on loading reaches a handler early.
  void Build(const char* screenFile, Handler handler) {
    Load(screenFile);
    m_handler = handler;
  }

private:
  int16_t Forward(int32_t widget) { return m_handler ? m_handler(this, widget) : 0; }
};

// An editor pane: a simple menu that is a singleton. DestroyInstance of a pane never made does
// nothing, and GetInstance after it builds a fresh pane from its description.
template <class T>
class cEditorPane : public cSimpleMenu<T>, public SingletonBase<T> {
public:
  static void CloseIfOpen() {
    if (T* pane = Singleton<T>::Peek()) pane->Close();
  }

protected:
  cEditorPane() = default;
};

// A pane that fills its widgets from the model (T::Refresh) when it is built and at each opening,
// so that what it shows is never older than its last opening.
template <class T, class Base = cEditorPane<T>>
class cRefreshedPane : public Base {
public:
  int16_t OnOpen() override {
    static_cast<T*>(this)->Refresh();
    return 0;
  }

protected:
  void BuildAndRefresh(const char* screenFile, typename cSimpleMenu<T>::Handler handler) {
    this->Build(screenFile, handler);
    static_cast<T*>(this)->Refresh();
  }
};

// An editor pane that shows the settings of one object (a building, an army, a flag), which the
// editor's tools hand it before opening it.
template <class T, class Id = InstanceId>
class cObjectEditorPane : public cEditorPane<T> {
public:
  void Edit(Id object) { m_object = object; }
  Id m_object = -1;
};
