/*
 * Checks when a SingletonBase instance is created, replaced and deleted, and whether it is still
 * reachable while its destructor runs. The Service destructor notes what it saw in g_seen, which
 * outlives it, and the tests read that record afterwards.
 */
#include "Framework/Base/Singleton.h"

#include <gtest/gtest.h>

namespace QM_FILE_LOCAL {

// What a service's teardown saw of its own instance: Destroy deletes first, Discard lets go first.
struct Seen {
  bool hadInstance = false;
  int deleted = 0;
};
Seen g_seen;

class Service : public SingletonBase<Service> {
public:
  ~Service() {
    g_seen.hadInstance = HasInstance();
    ++g_seen.deleted;
  }
  int m_value = 0;

private:
  // The constructor is private, so the holder must be a friend to create the instance.
  friend class Singleton<Service>;
  Service() = default;
};

class SingletonTest : public ::testing::Test {
protected:
  // Clears the record so that deletions made by an earlier test's TearDown do not count.
  void SetUp() override { g_seen = Seen(); }
  void TearDown() override { Service::DestroyInstance(); }
};

TEST_F(SingletonTest, MadeOnceOnFirstUseAndForgottenOnDestroy) {
  EXPECT_FALSE(Service::HasInstance());
  Service* first = Service::GetInstance();
  ASSERT_NE(first, nullptr);
  first->m_value = 7;
  EXPECT_EQ(Service::GetInstance(), first);
  EXPECT_EQ(Singleton<Service>::Peek(), first) << "the base and the holder share one pointer";

  Service::DestroyInstance();
  EXPECT_FALSE(Service::HasInstance());
  EXPECT_EQ(g_seen.deleted, 1);
  EXPECT_TRUE(g_seen.hadInstance) << "Destroy deletes before it forgets";
  EXPECT_EQ(Service::GetInstance()->m_value, 0) << "a fresh instance after destroy";

  Service::DestroyInstance();
  Service::DestroyInstance();
  EXPECT_EQ(g_seen.deleted, 2) << "destroying none deletes nothing";
}

TEST_F(SingletonTest, DiscardForgetsBeforeItDeletes) {
  Service::GetInstance();
  Singleton<Service>::Discard();
  EXPECT_EQ(g_seen.deleted, 1);
  EXPECT_FALSE(g_seen.hadInstance);
  EXPECT_FALSE(Service::HasInstance());
}

TEST_F(SingletonTest, ExchangeHandsBackTheKeptInstanceUndeleted) {
  Service* kept = Service::GetInstance();
  EXPECT_EQ(Singleton<Service>::Exchange(nullptr), kept);
  EXPECT_FALSE(Service::HasInstance());
  EXPECT_EQ(g_seen.deleted, 0);
  // Putting the instance back returns the null stored before, and TearDown can then delete it as
  // usual.
  EXPECT_EQ(Singleton<Service>::Exchange(kept), nullptr);
  EXPECT_EQ(Service::GetInstance(), kept);
}

}  // namespace QM_FILE_LOCAL
