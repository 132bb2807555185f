/*
 * Runs file creation, writing and closing as a first-in, first-out queue of jobs on one worker
 * thread, fed by one producing thread. Calls go Open, then NextBlock and Write in pairs, then
 * Finish. One lock guards the queue, its counters and the status, and one condition variable
 * announces queue changes to both sides. The path, folders and file handle have no lock: job order
 * and the wait in Open keep them from being changed while in use.
 */
#include "sysops/write_behind.h"

#include <algorithm>

namespace {

class Locked {
 public:
  explicit Locked(SRWLOCK* lock) : lock_(lock) { AcquireSRWLockExclusive(lock_); }
  ~Locked() { ReleaseSRWLockExclusive(lock_); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  SRWLOCK* lock_;
};

}  // namespace

WriteBehind::WriteBehind(DWORD blockSize)
    : blockSize_(blockSize), blocks_(new char[static_cast<size_t>(blockSize) * kBlocks]) {
  // Without a thread every job runs on the caller as it is posted: slower, never wrong.
  thread_ = CreateThread(nullptr, 0, &WriteBehind::ThreadMain, this, 0, nullptr);
}

WriteBehind::~WriteBehind() {
  if (!thread_) return;
  // Queued behind all earlier jobs, so the last file is closed before the thread ends.
  Post({JobKind::kQuit, nullptr, 0, false, {}});
  WaitForSingleObject(thread_, INFINITE);
  CloseHandle(thread_);
}

void WriteBehind::Open(std::vector<std::wstring> folders, const std::wstring& path, DWORD attributes) {
  // The worker reads the path and folders without the lock, so they may change only once open and
  // write jobs are done. A finish job still queued uses neither.
  WaitForData();
  folders_ = std::move(folders);
  path_ = path;
  attributes_ = attributes;
  {
    Locked locked(&lock_);
    status_ = Status::kOk;
  }
  Post({JobKind::kOpen, nullptr, 0, false, {}});
}

// Hands out the blocks in a ring: 0, 1, 2, 3, then 0 again. Each block must go to Write before the
// next is taken, since only posted writes are counted as in use.
char* WriteBehind::NextBlock() {
  {
    Locked locked(&lock_);
    // Writes run in order, so with fewer than kBlocks open the oldest block is free again.
    while (writesOpen_ >= kBlocks) SleepConditionVariableSRW(&changed_, &lock_, INFINITE, 0);
  }
  char* block = blocks_.get() + static_cast<size_t>(nextBlock_) * blockSize_;
  nextBlock_ = (nextBlock_ + 1) % kBlocks;
  return block;
}

void WriteBehind::Write(char* block, DWORD size) { Post({JobKind::kWrite, block, size, false, {}}); }

WriteBehind::Status WriteBehind::status() {
  Locked locked(&lock_);
  return status_;
}

WriteBehind::Status WriteBehind::Finish(const FILETIME* times) {
  WaitForData();
  const Status result = status();
  // The times are copied into the job, as it may run after the caller's array is gone.
  Job finish{JobKind::kFinish, nullptr, 0, times != nullptr && result == Status::kOk, {}};
  if (finish.setTimes) std::copy(times, times + 3, finish.times);
  Post(finish);
  return result;
}

void WriteBehind::WaitForData() {
  Locked locked(&lock_);
  while (dataJobs_ > 0) SleepConditionVariableSRW(&changed_, &lock_, INFINITE, 0);
}

void WriteBehind::Post(const Job& job) {
  // Must come before the lock is taken: Run locks again through status() and Fail(), and an SRW
  // lock is not recursive. The counters stay 0 here, so no wait blocks.
  if (!thread_) {
    Run(job);
    return;
  }
  Locked locked(&lock_);
  while (queued_ == kQueueSize) SleepConditionVariableSRW(&changed_, &lock_, INFINITE, 0);
  // With head_ 6 and 3 jobs queued, the new one goes to slot (6 + 3) % 8 = 1.
  queue_[(head_ + queued_) % kQueueSize] = job;
  ++queued_;
  if (job.kind == JobKind::kOpen || job.kind == JobKind::kWrite) ++dataJobs_;
  if (job.kind == JobKind::kWrite) ++writesOpen_;
  WakeAllConditionVariable(&changed_);
}

DWORD WINAPI WriteBehind::ThreadMain(void* self) {
  auto* writer = static_cast<WriteBehind*>(self);
  for (;;) {
    Job job;
    {
      Locked locked(&writer->lock_);
      while (writer->queued_ == 0) SleepConditionVariableSRW(&writer->changed_, &writer->lock_, INFINITE, 0);
      job = writer->queue_[writer->head_];
    }
    // Runs unlocked, so the producer can go on posting. The job keeps its slot and counts until it
    // is done, which is what the waits rely on.
    if (job.kind != JobKind::kQuit) writer->Run(job);
    {
      Locked locked(&writer->lock_);
      writer->head_ = (writer->head_ + 1) % kQueueSize;
      --writer->queued_;
      if (job.kind == JobKind::kOpen || job.kind == JobKind::kWrite) --writer->dataJobs_;
      if (job.kind == JobKind::kWrite) --writer->writesOpen_;
      WakeAllConditionVariable(&writer->changed_);
    }
    if (job.kind == JobKind::kQuit) return 0;
  }
}

void WriteBehind::Fail(Status status) {
  Locked locked(&lock_);
  status_ = status;
}

void WriteBehind::Run(const Job& job) {
  switch (job.kind) {
    case JobKind::kOpen:
      for (const std::wstring& folder : folders_) CreateDirectoryW(folder.c_str(), nullptr);
      file_ = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attributes_, nullptr);
      if (file_ == INVALID_HANDLE_VALUE) Fail(Status::kCreateFailed);
      break;
    case JobKind::kWrite: {
      // After a failed creation or write, the file's remaining blocks are dropped.
      if (status() != Status::kOk) break;
      DWORD written = 0;
      if (!WriteFile(file_, job.data, job.size, &written, nullptr) || written != job.size) {
        Fail(Status::kWriteFailed);
      }
      break;
    }
    case JobKind::kFinish:
      if (file_ != INVALID_HANDLE_VALUE) {
        if (job.setTimes) SetFileTime(file_, &job.times[0], &job.times[1], &job.times[2]);
        CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
      }
      break;
    case JobKind::kQuit:
      break;
  }
}
