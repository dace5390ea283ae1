// The stored record of a building kind: the active block, then the kind's field list (the
// building's fields and the kind's own), one list for writing, reading and dumps. Each kind
// derives from this with itself as `Self`, so the overrides reach its own `Fields`; the
// mercenary camp names the village as its `Base`. Reached through cBuildingInstance.h, before
// the kinds' headers.
#pragma once

#include <cstdint>
#include <string>

#include "Game/Scenario/StoredFields.h"

class cBuildingInstance;

template <class Self, class Base = cBuildingInstance>
class cBuildingKind : public Base {
public:
  using Base::Base;

  int16_t Save(cFile& stream, const StoredContext& at) override { return Base::SaveBlock(Me(), stream, at); }
  std::string DumpFields(const StoredContext& at) override { return Base::DumpBlock(Me(), at); }
  // A kind whose load touches other objects (its side's totals, its look) does it in its own
  // LoadDone, which runs only once the whole record was read and accepted.
  int16_t Load(cFile& stream, const StoredContext& at) override {
    const int16_t status = Base::LoadBlock(Me(), stream, at);
    if (status == kStoredOk) Me().LoadDone(at);
    return status;
  }
  // Not virtual: each kind states its own, and one that states none does nothing after a load,
  // even where its base kind does.
  void LoadDone(const StoredContext&) {}

private:
  Self& Me() { return static_cast<Self&>(*this); }
};
