// The handle owner: what it holds is closed once, on every way out, and never when it is no handle.
#include "base/win32/unique_handle.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Kernel handles' validity, with every close recorded instead of done.
std::vector<HANDLE> g_closed;
struct RecordingTraits : KernelHandleTraits {
  static void Close(HANDLE h) { g_closed.push_back(h); }
};
using Recorded = HandleOwner<RecordingTraits>;

HANDLE Fake(uintptr_t n) { return reinterpret_cast<HANDLE>(n * 4); }

class HandleOwnerTest : public ::testing::Test {
 protected:
  void SetUp() override { g_closed.clear(); }
};

TEST_F(HandleOwnerTest, NoHandleIsNeverClosed) {
  for (HANDLE none : {HANDLE(nullptr), INVALID_HANDLE_VALUE}) {
    Recorded owner(none);
    EXPECT_FALSE(owner.valid());
    EXPECT_FALSE(owner);
  }
  { Recorded empty; }
  EXPECT_TRUE(g_closed.empty());
}

TEST_F(HandleOwnerTest, ClosesOnceOnEveryWayOut) {
  { Recorded owner(Fake(1)); }
  {
    Recorded owner(Fake(2));
    owner.reset(Fake(3));  // 2 goes now, 3 at the end of the scope
  }
  {
    Recorded owner(Fake(4));
    *owner.receive() = Fake(5);  // 4 goes before the call fills in 5
  }
  EXPECT_EQ(g_closed, (std::vector<HANDLE>{Fake(1), Fake(2), Fake(3), Fake(4), Fake(5)}));
}

TEST_F(HandleOwnerTest, MovesHandOverAndReleaseGivesUp) {
  {
    Recorded from(Fake(1));
    Recorded to(std::move(from));
    EXPECT_FALSE(from.valid());
    EXPECT_EQ(to.get(), Fake(1));
    Recorded other(Fake(2));
    other = std::move(to);  // 2 goes, 1 moves on
    EXPECT_EQ(g_closed, std::vector<HANDLE>{Fake(2)});
    EXPECT_EQ(other.get(), Fake(1));
  }
  EXPECT_EQ(g_closed, (std::vector<HANDLE>{Fake(2), Fake(1)}));
  Recorded given(Fake(3));
  EXPECT_EQ(given.release(), Fake(3));
  EXPECT_FALSE(given.valid());
}

TEST(UniqueHandle, ClosesARealHandle) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  DWORD flags = 0;
  {
    UniqueHandle owner(event);
    EXPECT_TRUE(GetHandleInformation(event, &flags));
  }
  EXPECT_FALSE(GetHandleInformation(event, &flags));
}

TEST(FindHandle, AFailedListingIsNoHandle) {
  WIN32_FIND_DATAW entry;
  FindHandle listing(FindFirstFileW(L"C:\\no such folder\\*.*", &entry));
  EXPECT_FALSE(listing.valid());
}

}  // namespace
