#pragma once
// Writing files on a second thread while the next block is being produced, so that the time the
// file system takes hides behind decompression. The caller fills one block while the writer
// thread writes the ones before. A file's result is known once its last block is written;
// setting its times and closing it run on behind the next file's creation, in order, and the
// destructor waits until every file is closed.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

class WriteBehind {
 public:
  enum class Status { kOk, kCreateFailed, kWriteFailed };

  explicit WriteBehind(DWORD blockSize);
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  DWORD blockSize() const { return blockSize_; }

  // Starts a file: each of `folders` is created first when missing (failures show when the file
  // is created), then the file, with CREATE_ALWAYS, no sharing and these attributes.
  void Open(std::vector<std::wstring> folders, const std::wstring& path, DWORD attributes);
  // A block to fill next; waits while every block is still being written.
  char* NextBlock();
  // Hands over the first `size` bytes of the block NextBlock returned.
  void Write(char* block, DWORD size);
  // How the current file has gone so far.
  Status status();
  // Waits until the file is created and written and returns how that went. The file is then
  // given `times` (creation, access, write; none when null or after a failure) and closed.
  Status Finish(const FILETIME* times);

 private:
  enum class JobKind { kOpen, kWrite, kFinish, kQuit };
  struct Job {
    JobKind kind;
    const char* data;
    DWORD size;
    bool setTimes;
    FILETIME times[3];
  };
  static constexpr int kBlocks = 4;
  static constexpr int kQueueSize = kBlocks + 4;

  static DWORD WINAPI ThreadMain(void* self);
  void Post(const Job& job);
  void Run(const Job& job);
  void Fail(Status status);
  void WaitForData();

  const DWORD blockSize_;
  std::unique_ptr<char[]> blocks_;
  int nextBlock_ = 0;

  SRWLOCK lock_ = SRWLOCK_INIT;
  CONDITION_VARIABLE changed_ = CONDITION_VARIABLE_INIT;
  Job queue_[kQueueSize] = {};
  int head_ = 0;
  int queued_ = 0;       // jobs waiting or running
  int dataJobs_ = 0;     // open and write jobs not yet done
  int writesOpen_ = 0;   // write jobs not yet done
  Status status_ = Status::kOk;
  HANDLE thread_ = nullptr;

  // Read by the open job; changed only while no open or write job is outstanding.
  std::vector<std::wstring> folders_;
  std::wstring path_;
  DWORD attributes_ = 0;
  // Only the running job touches the file.
  HANDLE file_ = INVALID_HANDLE_VALUE;
};
