// The reference counting the layers' objects share: born with one reference, an object deletes
// itself when the last one is released. Callers see only the interfaces.
#pragma once

#include "Platform/win32/Win32Types.h"

namespace win32 {

template <class Interface>
class RefCounted : public Interface {
public:
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (!left) delete this;
    return left;
  }

protected:
  RefCounted() = default;
  // Virtual here: not every interface declares a destructor of its own.
  virtual ~RefCounted() = default;

private:
  ULONG refs_ = 1;
};

}  // namespace win32
