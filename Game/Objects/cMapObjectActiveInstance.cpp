#include "Game/Objects/cMapObjectActiveInstance.h"

#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/Objects/cListManager.h"

cMapObjectActiveInstance::cMapObjectActiveInstance() : cMapObjectInstance(kNoInstance, 1) {}

cMapObjectActiveInstance::cMapObjectActiveInstance(InstanceId id, int16_t side, int16_t typeId, int32_t kind)
    : cMapObjectInstance(id, 1), m_side(side), m_activeKind(kind), m_typeId(typeId) {
  if (cActiveObjectManager::HasInstance())
    m_type = dynamic_cast<cMapObjectActive*>(cActiveObjectManager::GetInstance()->GetTypeById(typeId));
  if (m_type) {
    m_display = m_type->m_display;
    m_displayId = m_display ? m_display->m_id : -1;
  }
}

cMapObjectActiveInstance::~cMapObjectActiveInstance() { UnlinkEverywhere(); }

void cMapObjectActiveInstance::AttachActors() {
  LinkAll();
  LinkSide(m_side);
  cMapObjectInstance::AttachActors();
}

void cMapObjectActiveInstance::LinkAll() {
  if (m_inAllList) return;
  cListManager::GetInstance()->Link(cListManager::LIST_ALL, -1, this);
  m_inAllList = 1;
}

void cMapObjectActiveInstance::UnlinkAll() {
  if (!m_inAllList) return;
  cListManager::GetInstance()->Unlink(cListManager::LIST_ALL, -1, this);
  m_inAllList = 0;
}

void cMapObjectActiveInstance::LinkSide(int16_t side) {
  UnlinkSide();
  if (side < 0 || side >= cListManager::kSideCount) return;
  cListManager::GetInstance()->Link(cListManager::LIST_SIDE, side, this);
  m_inSideList = 1;
  m_sideKey = side;
}

void cMapObjectActiveInstance::UnlinkSide() {
  if (!m_inSideList) return;
  cListManager::GetInstance()->Unlink(cListManager::LIST_SIDE, m_sideKey, this);
  m_inSideList = 0;
  m_sideKey = -1;
}

void cMapObjectActiveInstance::LinkRow(int16_t row) {
  UnlinkRow();
  cListManager* lists = cListManager::GetInstance();
  lists->Link(cListManager::LIST_ROW, row, this);
  // A row outside the map's rows leaves the object in no row list.
  if (lists->m_rowHeads && row >= 0 && row < lists->m_rowCount) {
    m_inRowList = 1;
    m_rowKey = row;
  }
}

void cMapObjectActiveInstance::UnlinkRow() {
  if (!m_inRowList) return;
  cListManager::GetInstance()->Unlink(cListManager::LIST_ROW, m_rowKey, this);
  m_inRowList = 0;
  m_rowKey = -1;
}

void cMapObjectActiveInstance::UnlinkEverywhere() {
  if (!cListManager::HasInstance()) return;
  UnlinkAll();
  UnlinkSide();
  UnlinkRow();
  Deselect();
  HoverOff();
}

bool cMapObjectActiveInstance::Select() {
  if (m_selected) return true;
  cListManager* lists = cListManager::GetInstance();
  if (lists->m_selectionCount >= cListManager::kMaxSelected) return false;
  lists->Link(cListManager::LIST_SELECTION, -1, this);
  m_selected = 1;
  return true;
}

bool cMapObjectActiveInstance::Deselect() {
  if (!m_selected) return true;
  cListManager::GetInstance()->Unlink(cListManager::LIST_SELECTION, -1, this);
  m_selected = 0;
  return true;
}

void cMapObjectActiveInstance::HoverOn() {
  if (m_hovered) return;
  cListManager::GetInstance()->Link(cListManager::LIST_HOVER, -1, this);
  m_hovered = 1;
}

void cMapObjectActiveInstance::HoverOff() {
  if (!m_hovered) return;
  cListManager::GetInstance()->Unlink(cListManager::LIST_HOVER, -1, this);
  m_hovered = 0;
}
