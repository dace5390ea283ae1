// Handles of the lists scripts hold: checked by kind, slot and generation, and charged against
// one budget of elements.
#include "Game/Scripting/HostObjectRegistry.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace QM_FILE_LOCAL {

// Handles from NewList are looked up, deleted and forged, then elements are charged to the limit
// and refunded. The two meet in DeleteList, which ends a handle's life and also returns its list's
// elements to the shared budget.
TEST(HostObjectRegistry, AHandleDesignatesItsListUntilDeletedAndNeverAgain) {
  HostObjectRegistry registry;
  void* first = nullptr;
  ActiveObjectList* list = registry.NewList(&first);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(registry.FindList(first), list);
  EXPECT_TRUE(registry.DeleteList(first));
  EXPECT_EQ(registry.FindList(first), nullptr) << "stale";
  EXPECT_FALSE(registry.DeleteList(first)) << "a second delete is refused";
  void* second = nullptr;
  ASSERT_NE(registry.NewList(&second), nullptr);
  EXPECT_NE(second, first) << "the slot comes back under a new generation";
  EXPECT_EQ(registry.FindList(first), nullptr);
  const uintptr_t raw = reinterpret_cast<uintptr_t>(second);
  // Each forgery changes the live handle slightly, or is zero or an unrelated address, and none
  // may reach a list.
  for (uintptr_t forged : {raw ^ 1u, raw ^ 2u, raw + (uintptr_t{1} << 4), raw | (uintptr_t{1} << 30), uintptr_t{0},
                           reinterpret_cast<uintptr_t>(&registry)})
    EXPECT_EQ(registry.FindList(reinterpret_cast<void*>(forged)), nullptr) << std::hex << forged;
  EXPECT_EQ(registry.LiveCount(), 1);
}

TEST(HostObjectRegistry, ElementsAreChargedAgainstOneBudget) {
  HostObjectRegistry registry;
  EXPECT_TRUE(registry.Charge(HostObjectRegistry::kMaxListElements - 1));
  // The refused charge must take nothing: one element is still free, so the next charge of 1 fits
  // exactly.
  EXPECT_FALSE(registry.Charge(2));
  EXPECT_TRUE(registry.Charge(1));
  EXPECT_FALSE(registry.Charge(1));
  // A negative charge would fit by plain addition and lower the total, so it is refused even when
  // full.
  EXPECT_FALSE(registry.Charge(-1));
  registry.Refund(HostObjectRegistry::kMaxListElements);
  EXPECT_EQ(registry.ElementsInUse(), 0);
  // Deleting a list gives its elements back.
  void* handle = nullptr;
  ActiveObjectList* list = registry.NewList(&handle);
  // Charging is separate from push_back, so the test pays for its three elements before adding
  // them.
  ASSERT_TRUE(registry.Charge(3));
  for (int32_t id : {1, 2, 3}) list->push_back(id);
  EXPECT_TRUE(registry.DeleteList(handle));
  EXPECT_EQ(registry.ElementsInUse(), 0);
}

}  // namespace QM_FILE_LOCAL
