#include "Framework/Core/cVorlMenu.h"

#include <cstring>
#include <new>

#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Base/cLogger.h"
#include "Framework/Core/CoreNeeds.h"
#include "Framework/Core/RootWindow.h"
#include "Framework/Core/ScreenFactory.h"
#include "Framework/Core/cVorl.h"
#include "Framework/Core/cWindow.h"
#include "Framework/Widgets/cDialog.h"
#include "Platform/win32/Win32Registry.h"

namespace {

cVorlMenu::MenuNode* s_Stack = nullptr;
// The node of the walk in progress; cleared when its menu leaves the stack.
cVorlMenu::MenuNode* s_Iterator = nullptr;
// Set to end the walk in progress (CloseAll).
bool s_Abort = false;
// The walks under way that look at s_Abort; the last to end drops a flag none of them read.
int s_Walks = 0;
struct Walk {
  Walk() { ++s_Walks; }
  ~Walk() {
    if (--s_Walks == 0) s_Abort = false;
  }
};

bool Closing() { return g_Vorl != nullptr && g_Vorl->m_Closing; }

// Every menu on the stack that wants the call, the next taken before the call, since a menu may
// leave the stack in its own call.
template <class Call>
void CallEach(bool cVorlMenu::*wants, Call call) {
  cVorlMenu* menu = cVorlMenu::First();
  while (menu) {
    cVorlMenu* next = cVorlMenu::Next();
    if (menu->*wants) call(menu);
    menu = next;
  }
}

}  // namespace

// --- The stack ------------------------------------------------------------------------------

void cVorlMenu::Push(cVorlMenu* menu) {
  MenuNode* node = new (std::nothrow) MenuNode{menu, s_Stack};
  if (node) s_Stack = node;
}

void cVorlMenu::Remove(cVorlMenu* menu) {
  for (MenuNode** link = &s_Stack; *link; link = &(*link)->next) {
    MenuNode* node = *link;
    if (node->menu != menu) continue;
    *link = node->next;
    // A walk standing on this node ends at its next step rather than read a freed node.
    if (s_Iterator == node) s_Iterator = nullptr;
    delete node;
    return;
  }
}

cVorlMenu* cVorlMenu::Top() { return s_Stack ? s_Stack->menu : nullptr; }

cVorlMenu* cVorlMenu::First() {
  s_Iterator = s_Stack;
  return s_Iterator ? s_Iterator->menu : nullptr;
}

cVorlMenu* cVorlMenu::Next() {
  if (Closing() || !s_Iterator || !s_Iterator->menu->m_Open) return nullptr;
  s_Iterator = s_Iterator->next;
  return s_Iterator ? s_Iterator->menu : nullptr;
}

void cVorlMenu::CloseAll() {
  // Only a walk under way is told to stop: a flag left standing would end the next walk, and
  // with it the next hot key or click, before it began.
  const bool walking = s_Walks > 0;
  while (cVorlMenu* top = Top()) {
    top->Close();
    // A screen whose Close leaves it on the stack would hold this loop for ever.
    if (Top() == top) Remove(top);
  }
  s_Abort = walking;
}

void cVorlMenu::TimerAll(uint32_t time) {
  CallEach(&cVorlMenu::m_Timer, [time](cVorlMenu* menu) { menu->OnTimer(time); });
}

void cVorlMenu::UpdateAll(uint32_t time) {
  CallEach(&cVorlMenu::m_UpdateDraw, [time](cVorlMenu* menu) { menu->Update(time); });
}

void cVorlMenu::DrawAll(uint32_t time) {
  CallEach(&cVorlMenu::m_UpdateDraw, [time](cVorlMenu* menu) { menu->Draw(time); });
}

bool cVorlMenu::TakesInput(cVorlMenu* menu) {
  const Walk walk;
  for (cVorlMenu* m = First(); m; m = Next()) {
    if (s_Abort) {
      s_Abort = false;
      return false;
    }
    if (m == menu) return true;
    if (m->m_Modal) return false;
  }
  return false;
}

bool cVorlMenu::OwnsWindow(cWindow* window) {
  if (!window) return false;
  const Walk walk;
  for (cVorlMenu* m = First(); m; m = Next()) {
    if (s_Abort) {
      s_Abort = false;
      return false;
    }
    cWindow* frame = m->m_Frame;
    if (frame && (window == frame || window->m_Parent == frame)) return true;
    if (m->m_Modal) return false;
  }
  return false;
}

bool cVorlMenu::AnyModal() {
  for (MenuNode* node = s_Stack; node; node = node->next)
    if (node->menu->m_Modal) return true;
  return false;
}

int16_t cVorlMenu::DispatchEvent(WidgetEvent* event) {
  if (!event) return 0;
  const Walk walk;
  int16_t result = 0;
  for (cVorlMenu* m = First(); m; m = Next()) {
    result = m->Route(event);
    if (s_Abort) {
      s_Abort = false;
      break;
    }
    // A screen that left the stack ends the walk as its Next would; it may be gone already.
    if (!s_Iterator || s_Iterator->menu != m) break;
    if (m->m_Modal) break;
  }
  return result;
}

int16_t cVorlMenu::Route(const WidgetEvent* e) {
  const int32_t source = e->source;
  const int32_t value = e->value;
  switch (e->kind) {
    case 1: return OnMouse(source, e->x, e->y, 1);
    case 3: return OnClick(source, e->x, e->y);
    case 5: return OnKey(static_cast<int16_t>(source));
    case 6: return OnEdit(source, value);
    case 7: return OnListSel(source, value);
    case 8: return OnScroll(source, value);
    case 9: return OnListDbl(source, value);
    case 16: return OnHover(source, e->x, e->y, static_cast<int16_t>(value & 0xFF));
    case 24: return OnDropSel(source, value);
    case 25:
      switch (value) {
        case 0: return OnLBtn(source, e->x, e->y, 0);
        case 1: return OnLBtn(source, e->x, e->y, 1);
        case 2: return OnRBtn(source, e->x, e->y, 0);
        case 3: return OnRBtn(source, e->x, e->y, 1);
        case 4: return OnMBtn(source, e->x, e->y, 0);
        case 5: return OnMBtn(source, e->x, e->y, 1);
        case 6: return OnWheel(source, 0);
        case 7: return OnWheel(source, 1);
        case 8: return OnMouse(source, e->x, e->y, 1);
        case 9: return OnMouse(source, e->x, e->y, 0);
        case 10: return OnDbl(source, e->x, e->y);
        default: return 0;
      }
    case 26: return OnRClick(source, e->x, e->y);
    default: return 0;
  }
}

// --- A screen -------------------------------------------------------------------------------

cVorlMenu::cVorlMenu()
    : m_ScreenFile(""),
      m_Loaded(false),
      m_Open(false),
      m_Timer(false),
      m_UpdateDraw(false),
      m_Modal(true),
      m_Frame(nullptr),
      m_X(-1),
      m_Y(-1),
      m_Width(-1),
      m_Height(-1),
      m_FrameGraphic(nullptr),
      m_Widgets(nullptr),
      m_AttachedMenus(nullptr) {}

cVorlMenu::cVorlMenu(const char* screenFile) : cVorlMenu() { Load(screenFile); }

cVorlMenu::~cVorlMenu() {
  if (m_Open) cVorlMenu::Close();
  // Never left on the stack, whatever a derived Close did.
  Remove(this);
  if (!m_Frame)
    DeleteWidgets();
  else
    FreeWidgetNodes();
  while (m_AttachedMenus) {
    MenuNode* node = m_AttachedMenus;
    m_AttachedMenus = node->next;
    delete node;
  }
  // At program exit the root window deletes the frames it holds.
  if (m_Frame && (!Closing() || !m_Frame->m_Attached)) delete m_Frame;
  m_Frame = nullptr;
}

void cVorlMenu::FreeWidgetNodes() {
  while (m_Widgets) {
    WidgetNode* node = m_Widgets;
    m_Widgets = node->next;
    delete node;
  }
}

void cVorlMenu::DeleteWidgets() {
  while (m_Widgets) {
    WidgetNode* node = m_Widgets;
    m_Widgets = node->next;
    delete node->widget;
    delete node;
  }
}

int16_t cVorlMenu::Load(const char* screenFile) {
  m_ScreenFile = screenFile ? screenFile : "";
  if (!FileExists(m_ScreenFile.GetText() ? m_ScreenFile.GetText() : "")) {
    // Screens the player made live in the user folder.
    cString* user = cDirectorySupport::GetInstance()->GetDirectory(cDirectorySupport::kUserFolder);
    cString path(user ? *user : cString(""));
    path.Append(screenFile ? screenFile : "");
    m_ScreenFile = path;
  }
  const int16_t result = ScreenFactory::Build(this);
  if (result == 0) m_Loaded = true;
  // The screen stays closed; the log says why, whoever opens it.
  else if (cLogger* log = StartupLog())
    log->Log("cVorlMenu::Load cannot read the screen description %s", screenFile ? screenFile : "");
  return result;
}

void cVorlMenu::Unload() {
  Close();
  m_Loaded = false;
  if (!m_Frame)
    DeleteWidgets();
  else
    FreeWidgetNodes();
  delete m_Frame;
  m_Frame = nullptr;
}

cWindow* cVorlMenu::FindWidget(const char* name) {
  if (!name) return nullptr;
  for (WidgetNode* node = m_Widgets; node; node = node->next)
    if (node->widget && std::strcmp(node->widget->m_Name, name) == 0) return node->widget;
  return nullptr;
}

void cVorlMenu::AttachMenu(cVorlMenu* menu) {
  MenuNode* node = new (std::nothrow) MenuNode{menu, m_AttachedMenus};
  if (node) m_AttachedMenus = node;
}

void cVorlMenu::AddWidget(cWindow* widget) {
  WidgetNode* node = new (std::nothrow) WidgetNode{m_Widgets, widget};
  if (node)
    m_Widgets = node;
  else
    delete widget;
}

int16_t cVorlMenu::Open(int16_t x, int16_t y) {
  if (m_Open || !m_Loaded) return 0;
  bool first = false;
  if (!m_Frame) {
    m_Frame = new (std::nothrow) cDialog(m_FrameGraphic, m_Width, m_Height);
    if (!m_Frame) return kNoFrame;
    first = true;
  }
  if (x < 0) x = m_X;
  if (y < 0) y = m_Y;
  m_Frame->Attach(x, y, DispatchEvent);
  m_Frame->m_Modal = m_Modal;
  if (first)
    for (WidgetNode* node = m_Widgets; node; node = node->next) m_Frame->AddChild(node->widget);
  cVorlMenu* previous = Top();
  Push(this);
  if (previous && previous != Top()) previous->OnDeactivate();
  m_Open = true;
  OnOpen();
  return 0;
}

void cVorlMenu::SetPos(int16_t x, int16_t y) {
  if (x < 0) x = m_X;
  if (y < 0) y = m_Y;
  if (m_Frame) m_Frame->SetPos(x, y);
}

int16_t cVorlMenu::Close() {
  if (!m_Open || !m_Loaded) return 0;
  m_Open = false;
  // What the screen changed in the settings is written as it closes (a settings screen's
  // choices, a name), not value by value.
  win32::FlushRegistry();
  InputState::SetCapture(nullptr);
  // Only a focus inside this screen goes: the screen that opened in its place may have given
  // its own box the keys already.
  for (cWindow* w = InputState::GetFocus(); w != nullptr; w = w->m_Parent)
    if (w == m_Frame) {
      InputState::SetFocus(nullptr);
      break;
    }
  OnDeactivate();
  OnClose();
  if (!Closing() && m_Frame) m_Frame->Detach();
  cVorlMenu* previous = Top();
  Remove(this);
  cVorlMenu* top = Top();
  if (top && top != previous) top->OnActivate();
  return 0;
}

void cVorlMenu::Hide() {
  if (m_Frame) m_Frame->m_Visible = false;
  for (WidgetNode* node = m_Widgets; node; node = node->next)
    if (node->widget) node->widget->m_Visible = false;
}

void cVorlMenu::Show() {
  if (m_Frame) m_Frame->m_Visible = true;
  for (WidgetNode* node = m_Widgets; node; node = node->next)
    if (node->widget) node->widget->m_Visible = true;
}

void cVorlMenu::CloseAttachedMenus() {
  while (m_AttachedMenus) {
    MenuNode* node = m_AttachedMenus;
    m_AttachedMenus = node->next;
    if (node->menu) node->menu->Close();
    delete node;
  }
}

int16_t cVorlMenu::Update(uint32_t) { return 0; }
int16_t cVorlMenu::Draw(uint32_t) { return 0; }
int16_t cVorlMenu::OnTimer(uint32_t) { return 0; }
int16_t cVorlMenu::OnKey(int16_t) { return 0; }
int16_t cVorlMenu::OnMouse(int32_t, int16_t, int16_t, int16_t) { return 0; }
int16_t cVorlMenu::OnDbl(int32_t, int16_t, int16_t) { return 0; }
int16_t cVorlMenu::OnLBtn(int32_t, int16_t, int16_t, int16_t) { return 0; }
int16_t cVorlMenu::OnRBtn(int32_t, int16_t, int16_t, int16_t) { return 0; }
int16_t cVorlMenu::OnMBtn(int32_t, int16_t, int16_t, int16_t) { return 0; }
int16_t cVorlMenu::OnWheel(int32_t, int16_t) { return 0; }
int16_t cVorlMenu::OnClick(int32_t, int16_t, int16_t) { return 0; }
int16_t cVorlMenu::OnRClick(int32_t, int16_t, int16_t) { return 0; }
int16_t cVorlMenu::OnHover(int32_t, int16_t, int16_t, int16_t) { return 0; }
int16_t cVorlMenu::OnEdit(int32_t, int32_t) { return 0; }
int16_t cVorlMenu::OnListSel(int32_t, int32_t) { return 0; }
int16_t cVorlMenu::OnListDbl(int32_t, int32_t) { return 0; }
int16_t cVorlMenu::OnScroll(int32_t, int32_t) { return 0; }
int16_t cVorlMenu::OnDropSel(int32_t, int32_t) { return 0; }
int16_t cVorlMenu::OnOpen() { return 0; }

int16_t cVorlMenu::OnClose() {
  CloseAttachedMenus();
  return 0;
}

int16_t cVorlMenu::OnDeactivate() {
  CloseAttachedMenus();
  return 0;
}

int16_t cVorlMenu::OnActivate() { return 0; }
