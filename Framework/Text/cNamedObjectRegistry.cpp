/*
 * Keeps shared objects in one process-wide map, which holds a reference to each until Remove or a
 * later Register of the same name drops it.
 */
#include "Framework/Text/cNamedObjectRegistry.h"

cNamedObjectRegistry* cNamedObjectRegistry::GetInstance() {
  // Created on first use, destroyed at program exit.
  static cNamedObjectRegistry registry;
  return &registry;
}

void cNamedObjectRegistry::Register(const std::string& name, const std::shared_ptr<cNamedObject>& object) {
  if (!object) return;
  m_Objects[name] = object;
}

// The returned pointer keeps the object alive even after Remove; an unknown name gives null.
std::shared_ptr<cNamedObject> cNamedObjectRegistry::Find(const std::string& name) const {
  auto it = m_Objects.find(name);
  return it == m_Objects.end() ? nullptr : it->second;
}

void cNamedObjectRegistry::Remove(const std::string& name) { m_Objects.erase(name); }
