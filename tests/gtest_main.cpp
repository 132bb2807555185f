// The entry of every GoogleTest program here: GoogleTest's own, except that a run in which a case
// skipped and none failed ends with the code CTest shows as "skipped", so that a skip is never
// counted as passed.
#include <gtest/gtest.h>

namespace {
constexpr int kSkipped = 77;  // SKIP_RETURN_CODE of every test (tests/CMakeLists.txt)
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (RUN_ALL_TESTS() != 0) return 1;
  return testing::UnitTest::GetInstance()->skipped_test_count() > 0 ? kSkipped : 0;
}
