// The file source minizip reads the payload through: a window of a file, cursors, the read-ahead
// block, bounds, and short reads reported.
#include "sysops/zip_file_source.h"

#include <minizip/ioapi.h>

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

using namespace sysops_test;

namespace {

// Bytes that tell every position apart, across more than two read-ahead blocks.
std::string Numbered(size_t size) {
  std::string text;
  for (int i = 0; text.size() < size; ++i) text += std::to_string(i) + ",";
  text.resize(size);
  return text;
}

class ZipFileSourceTest : public ::testing::Test {
 protected:
  // The source is the window of the file between a head and a tail that must never be read.
  void SetUp() override {
    path_ = FreshFolder() + L"\\archive.bin";
    WriteFileBytes(path_, "head:" + bytes_ + ":tail");
    file_ = CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file_, INVALID_HANDLE_VALUE);
    source_.file = file_;
    source_.offset = 5;
    source_.size = static_cast<uint32_t>(bytes_.size());
    SetZipFileFunctions(&io_, &source_);
  }
  void TearDown() override {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  }
  voidpf Open(int mode = ZLIB_FILEFUNC_MODE_READ | ZLIB_FILEFUNC_MODE_EXISTING) {
    return io_.zopen_file(io_.opaque, "archive", mode);
  }
  std::string Read(voidpf stream, uLong size) {
    std::string out(size, '\0');
    out.resize(io_.zread_file(io_.opaque, stream, out.data(), size));
    return out;
  }
  int Error(voidpf stream) { return io_.zerror_file(io_.opaque, stream); }
  long Seek(voidpf stream, uLong offset, int origin) { return io_.zseek_file(io_.opaque, stream, offset, origin); }
  long Tell(voidpf stream) { return io_.ztell_file(io_.opaque, stream); }
  void Close(voidpf stream) { io_.zclose_file(io_.opaque, stream); }

  const std::string bytes_ = Numbered(10000);
  std::wstring path_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  ZipFileSource source_;
  zlib_filefunc_def io_{};
};

TEST_F(ZipFileSourceTest, ReadsWhatLiesAtEachPosition) {
  struct ReadCase {
    uLong at;
    uLong size;
  };
  // Small reads inside a block and across its end, reads of a block or more, the source's end.
  const ReadCase cases[] = {{0, 1},     {1, 3},    {4090, 12}, {4096, 2}, {100, 4096},
                            {8000, 1999}, {0, 10000}, {9990, 10}, {9999, 1}};
  voidpf s = Open();
  ASSERT_NE(s, nullptr);
  for (const ReadCase& c : cases) {
    ASSERT_EQ(Seek(s, c.at, ZLIB_FILEFUNC_SEEK_SET), 0) << c.at;
    EXPECT_EQ(Read(s, c.size), bytes_.substr(c.at, c.size)) << c.at << "+" << c.size;
    EXPECT_EQ(Tell(s), static_cast<long>(c.at + c.size)) << c.at << "+" << c.size;
    EXPECT_EQ(Error(s), 0) << c.at << "+" << c.size;
  }
  Close(s);
}

TEST_F(ZipFileSourceTest, ReadsInOrderAndEachStreamHasItsOwnCursor) {
  voidpf a = Open(), b = Open();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  std::string first;
  // A byte or two at a time, as minizip reads the directory.
  for (int i = 0; i < 3000; ++i) first += Read(a, 2);
  EXPECT_EQ(Read(b, 5), bytes_.substr(0, 5));
  first += Read(a, 4000);
  EXPECT_EQ(first, bytes_);
  EXPECT_EQ(Read(b, 3), bytes_.substr(5, 3));
  Close(a);
  Close(b);
}

TEST_F(ZipFileSourceTest, AShortReadIsAnErrorUntilTheNextSeek) {
  voidpf s = Open();
  ASSERT_EQ(Seek(s, 9998, ZLIB_FILEFUNC_SEEK_SET), 0);
  EXPECT_EQ(Read(s, 4), bytes_.substr(9998));  // the file's tail is not the source's
  EXPECT_NE(Error(s), 0);
  EXPECT_EQ(Read(s, 1), "");
  EXPECT_NE(Error(s), 0);
  ASSERT_EQ(Seek(s, 7, ZLIB_FILEFUNC_SEEK_SET), 0);
  EXPECT_EQ(Error(s), 0);
  EXPECT_EQ(Read(s, 3), bytes_.substr(7, 3));
  EXPECT_EQ(Error(s), 0);
  Close(s);
}

// A file that ends before the source says it does gives what it has and reports the rest.
TEST_F(ZipFileSourceTest, AFileCutShortIsAShortRead) {
  source_.size = static_cast<uint32_t>(bytes_.size()) + 100;
  for (const uLong size : {uLong{10}, uLong{5000}}) {
    voidpf s = Open();
    ASSERT_EQ(Seek(s, 10000 - 5, ZLIB_FILEFUNC_SEEK_SET), 0);
    EXPECT_LT(Read(s, size).size(), size) << size;
    EXPECT_NE(Error(s), 0) << size;
    Close(s);
  }
}

TEST_F(ZipFileSourceTest, SeeksStayInsideTheSource) {
  voidpf s = Open();
  struct SeekCase {
    uLong offset;
    int origin;
    long result;
    long position;
  };
  const SeekCase cases[] = {
      {10000, ZLIB_FILEFUNC_SEEK_SET, 0, 10000}, {10001, ZLIB_FILEFUNC_SEEK_SET, -1, 10000},
      {0, ZLIB_FILEFUNC_SEEK_END, 0, 10000},     {1, ZLIB_FILEFUNC_SEEK_CUR, -1, 10000},
      {4, ZLIB_FILEFUNC_SEEK_SET, 0, 4},         {9996, ZLIB_FILEFUNC_SEEK_CUR, 0, 10000},
      {2, 7, -1, 10000},  // no such origin
  };
  for (const SeekCase& c : cases) {
    EXPECT_EQ(Seek(s, c.offset, c.origin), c.result) << c.offset << " from " << c.origin;
    EXPECT_EQ(Tell(s), c.position) << c.offset << " from " << c.origin;
  }
  Close(s);
}

struct Reader {
  ZipFileSource* source;
  const std::string* bytes;
  uint32_t first;
  int wrong = 0;
};

DWORD WINAPI ReadAround(void* param) {
  Reader* r = static_cast<Reader*>(param);
  char buffer[700];
  for (uint32_t i = 0; i < 2000; ++i) {
    const uint32_t at = (r->first + i * 37) % 9300;
    const bool read = ReadSourceAt(*r->source, at, buffer, sizeof buffer);
    if (!read || r->bytes->compare(at, sizeof buffer, buffer, sizeof buffer) != 0) ++r->wrong;
  }
  return 0;
}

// The entries' data are read from several threads at once, through the one file position.
TEST_F(ZipFileSourceTest, ReadsAtPositionsFromSeveralThreadsAtOnce) {
  Reader readers[4] = {{&source_, &bytes_, 0}, {&source_, &bytes_, 1111}, {&source_, &bytes_, 2222},
                       {&source_, &bytes_, 3333}};
  HANDLE threads[4];
  for (int i = 0; i < 4; ++i) threads[i] = CreateThread(nullptr, 0, ReadAround, &readers[i], 0, nullptr);
  WaitForMultipleObjects(4, threads, TRUE, INFINITE);
  for (int i = 0; i < 4; ++i) {
    CloseHandle(threads[i]);
    EXPECT_EQ(readers[i].wrong, 0) << "reader " << i;
  }
  char past[2];
  EXPECT_FALSE(ReadSourceAt(source_, 9999, past, 2)) << "a read past the source's end";
}

TEST_F(ZipFileSourceTest, OpensForReadingOnly) {
  EXPECT_EQ(Open(ZLIB_FILEFUNC_MODE_CREATE), nullptr);
  EXPECT_EQ(Open(ZLIB_FILEFUNC_MODE_READ | ZLIB_FILEFUNC_MODE_WRITE | ZLIB_FILEFUNC_MODE_EXISTING), nullptr);
}

}  // namespace
