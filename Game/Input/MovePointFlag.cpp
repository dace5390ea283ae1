/*
 * Builds a panel with one flag picture at a move point, hides the picture until the first update,
 * and unhooks the panel from the selection manager when it closes.
 */
#include "Game/Input/MovePointFlag.h"

#include "Game/Hud/cFloatingGraphic.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Input/cSelectionManager.h"

MovePointFlag::MovePointFlag(const float point[3]) : cAttachedPanel(80, 60, point, 0) {
  m_alignment = 4;
  SetPriority(0);
  m_image = new cFloatingGraphic(PackPosition(15, 66), 50, 10);
  const int16_t texture = cFloatingManager::GetInstance()->LoadTexture("FunctionButtons.tga");
  cFloatingImage image = PackImage(texture, 0, 200, 50, 50, 255, 0, -50, 50, 50);
  m_image->SetImage(image, kImageBase);
  m_image->m_visible = 0;
  // A refused child still belongs to this constructor, so it is deleted here; the null keeps
  // Update from touching it.
  if (AddChild(m_image) < 0) {
    delete m_image;
    m_image = nullptr;
  }
}

MovePointFlag::~MovePointFlag() = default;

void MovePointFlag::Update(uint32_t now) {
  if (m_image) m_image->m_visible = 1;
  cAttachedPanel::Update(now);
}

void MovePointFlag::OnClose() {
  // The manager must drop its pointer before the object deletes itself, and nothing may use the
  // object afterwards.
  cSelectionManager::ForgetFlag(this);
  delete this;
}
