// The installer's first-use binding of user32, gdi32 and shell32, linked into this program as into
// the installer: nothing of the window system is loaded until a call needs it, the first call
// gets its arguments and result through the stub, and threads that bind at once all get the
// real function.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// The import slots the program's calls go through.
extern "C" void* offsetRectSlot asm("__imp__OffsetRect@12");
extern "C" void* createSolidBrushSlot asm("__imp__CreateSolidBrush@4");

TEST(FirstUseImports, WindowSystemLoadsAtTheFirstCallAndTheCallGoesThrough) {
  // The first case of the program: before it nothing has called the window system.
  ASSERT_EQ(GetModuleHandleW(L"user32.dll"), nullptr);
  RECT r = {1, 2, 10, 20};
  ASSERT_TRUE(OffsetRect(&r, 3, -2));
  EXPECT_EQ(r.left, 4);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 13);
  EXPECT_EQ(r.bottom, 18);
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  ASSERT_NE(user32, nullptr);
  EXPECT_EQ(offsetRectSlot, reinterpret_cast<void*>(GetProcAddress(user32, "OffsetRect")));
  // Later calls go straight to the function.
  EXPECT_TRUE(OffsetRect(&r, -3, 2));
  EXPECT_EQ(r.left, 1);
}

TEST(FirstUseImports, EachLibraryBindsItsOwnFunctions) {
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  ASSERT_NE(brush, nullptr);
  LOGBRUSH described = {};
  EXPECT_EQ(GetObjectW(brush, sizeof(described), &described), static_cast<int>(sizeof(described)));
  EXPECT_EQ(described.lbColor, RGB(1, 2, 3));
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_EQ(createSolidBrushSlot, reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"gdi32.dll"), "CreateSolidBrush")));

  wchar_t folder[MAX_PATH] = {};
  EXPECT_TRUE(SHGetSpecialFolderPathW(nullptr, folder, CSIDL_WINDOWS, FALSE));
  wchar_t windows[MAX_PATH] = {};
  ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
  EXPECT_EQ(lstrcmpiW(folder, windows), 0);
}

TEST(FirstUseImports, ThreadsBindingAtOnceAllReachTheFunction) {
  // EqualRect is called nowhere before: its slot still holds the stub when the threads start.
  constexpr int kThreads = 8;
  std::atomic<bool> go{false};
  std::atomic<int> equal{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      while (!go) std::this_thread::yield();
      const RECT a = {i, 0, i + 5, 5}, b = a, c = {i, 1, i + 5, 5};
      if (EqualRect(&a, &b) && !EqualRect(&a, &c)) ++equal;
    });
  }
  go = true;
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(equal, kThreads);
}

}  // namespace
