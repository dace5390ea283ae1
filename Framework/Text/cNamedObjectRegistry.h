// Shared objects kept under names; an object is deleted when its last reference goes.
#pragma once

#include <map>
#include <memory>
#include <string>

class cNamedObject {
public:
  virtual ~cNamedObject() = default;
};

class cNamedObjectRegistry {
public:
  static cNamedObjectRegistry* GetInstance();

  // A null object is not stored. A previous object of the name is released.
  void Register(const std::string& name, const std::shared_ptr<cNamedObject>& object);
  std::shared_ptr<cNamedObject> Find(const std::string& name) const;
  void Remove(const std::string& name);

private:
  std::map<std::string, std::shared_ptr<cNamedObject>> m_Objects;
};
