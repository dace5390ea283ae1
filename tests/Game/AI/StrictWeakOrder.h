// Checks that a comparison is a strict weak ordering over every triple of the ids: irreflexive,
// asymmetric, transitive, and with transitive ties, as std::sort needs.
#pragma once

#include <gtest/gtest.h>

template <class Ids, class Order>
void ExpectStrictWeakOrder(const Ids& ids, const Order& order) {
  for (auto a : ids) {
    EXPECT_FALSE(order(a, a));
    for (auto b : ids) {
      if (order(a, b)) EXPECT_FALSE(order(b, a));
      for (auto c : ids) {
        if (order(a, b) && order(b, c)) EXPECT_TRUE(order(a, c));
        const bool abTie = !order(a, b) && !order(b, a), bcTie = !order(b, c) && !order(c, b);
        if (abTie && bcTie) EXPECT_TRUE(!order(a, c) && !order(c, a));
      }
    }
  }
}
