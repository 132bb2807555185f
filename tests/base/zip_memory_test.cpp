// The memory source minizip reads archives through: cursors, bounds, and short reads reported.
#include "base/zip_memory.h"

#include <minizip/ioapi.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Calls the source through the function table, as minizip does, passing io_.opaque back each time.
// The table is set up with a pointer to memory_, so both live in the fixture for the whole test.
class ZipMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    memory_ = {reinterpret_cast<const uint8_t*>(bytes_.data()), bytes_.size()};
    SetZipMemoryFunctions(&io_, &memory_);
  }
  voidpf Open(int mode = ZLIB_FILEFUNC_MODE_READ | ZLIB_FILEFUNC_MODE_EXISTING) {
    return io_.zopen_file(io_.opaque, "archive", mode);
  }
  std::string Read(voidpf stream, uLong size) {
    std::string out(size, '\0');
    // Cut to the count the read returned, so a short read shows up as a shorter string.
    out.resize(io_.zread_file(io_.opaque, stream, out.data(), size));
    return out;
  }
  int Error(voidpf stream) { return io_.zerror_file(io_.opaque, stream); }
  long Seek(voidpf stream, uLong offset, int origin) { return io_.zseek_file(io_.opaque, stream, offset, origin); }
  long Tell(voidpf stream) { return io_.ztell_file(io_.opaque, stream); }
  void Close(voidpf stream) { io_.zclose_file(io_.opaque, stream); }

  // Ten bytes: valid positions run from 0 to 10, where 10 is the end.
  const std::string bytes_ = "0123456789";
  ZipMemory memory_;
  zlib_filefunc_def io_{};
};

// The reads are interleaved: b starts at 0 although a is already at 4, and a goes on from 4
// afterwards.
TEST_F(ZipMemoryTest, ReadsInOrderAndEachStreamHasItsOwnCursor) {
  voidpf a = Open(), b = Open();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(Read(a, 4), "0123");
  EXPECT_EQ(Read(b, 2), "01");
  EXPECT_EQ(Read(a, 3), "456");
  EXPECT_EQ(Tell(a), 7);
  EXPECT_EQ(Error(a), 0);
  Close(a);
  Close(b);
}

TEST_F(ZipMemoryTest, AShortReadIsAnErrorUntilTheNextSeek) {
  voidpf s = Open();
  ASSERT_EQ(Seek(s, 8, ZLIB_FILEFUNC_SEEK_SET), 0);
  // Two bytes are left at position 8 and four are asked for: the two are delivered and the error
  // is set. A further read does not clear it, a successful seek does.
  EXPECT_EQ(Read(s, 4), "89");
  EXPECT_NE(Error(s), 0);
  EXPECT_EQ(Read(s, 1), "");
  EXPECT_NE(Error(s), 0);
  ASSERT_EQ(Seek(s, 7, ZLIB_FILEFUNC_SEEK_SET), 0);
  EXPECT_EQ(Error(s), 0);
  EXPECT_EQ(Read(s, 3), "789");
  EXPECT_EQ(Error(s), 0);
  Close(s);
}

TEST_F(ZipMemoryTest, SeeksStayInsideTheMemory) {
  voidpf s = Open();
  struct SeekCase {
    uLong offset;
    int origin;
    long result;
    long position;
  };
  // The rows share one stream, so each starts where the last one ended. A refused seek returns -1
  // and leaves the cursor alone: 11 from the start keeps it at 10, and so does 1 past the end.
  // From 4, a step of 6 lands exactly on the end and is allowed.
  const SeekCase cases[] = {
      {10, ZLIB_FILEFUNC_SEEK_SET, 0, 10}, {11, ZLIB_FILEFUNC_SEEK_SET, -1, 10},
      {0, ZLIB_FILEFUNC_SEEK_END, 0, 10},  {1, ZLIB_FILEFUNC_SEEK_CUR, -1, 10},
      {4, ZLIB_FILEFUNC_SEEK_SET, 0, 4},   {6, ZLIB_FILEFUNC_SEEK_CUR, 0, 10},
      {2, 7, -1, 10},  // no such origin
  };
  for (const SeekCase& c : cases) {
    EXPECT_EQ(Seek(s, c.offset, c.origin), c.result) << c.offset << " from " << c.origin;
    EXPECT_EQ(Tell(s), c.position) << c.offset << " from " << c.origin;
  }
  Close(s);
}

TEST_F(ZipMemoryTest, OpensForReadingOnly) {
  EXPECT_EQ(Open(ZLIB_FILEFUNC_MODE_CREATE), nullptr);
  // The write flag is refused even when combined with reading an existing archive.
  EXPECT_EQ(Open(ZLIB_FILEFUNC_MODE_READ | ZLIB_FILEFUNC_MODE_WRITE | ZLIB_FILEFUNC_MODE_EXISTING), nullptr);
}

}  // namespace
