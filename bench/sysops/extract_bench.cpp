// Extraction of the payload this program carries (resource "ZIP" 104) next to the bare cost of
// inflating the same entries to memory on one core, with zlib and with libdeflate, in the same
// process. Target: extraction at most 1.3 x libdeflate's one-core inflate, and below it where
// there are several cores. Then the longest a window's thread waits between its timer ticks
// while another thread extracts: target at most 16 ms.
//
//   scripts/wine-test.sh build/win/bench/sysops/sysops_extract_bench.exe [runs]
#include <libdeflate.h>
#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "sysops/payload.h"

namespace {

struct Entry {
  const unsigned char* data;  // compressed bytes
  uint32_t compressedSize;
  uint32_t size;
  uint16_t method;
};

uint32_t Le(const unsigned char* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// The entries' data, found through the central directory and the local headers.
std::vector<Entry> ListEntries(const unsigned char* zip, size_t size) {
  size_t end = size - 22;
  while (end > 0 && Le(zip + end, 4) != 0x06054b50) --end;
  size_t pos = Le(zip + end + 16, 4);
  std::vector<Entry> entries(Le(zip + end + 10, 2));
  for (Entry& e : entries) {
    const unsigned char* c = zip + pos;
    const unsigned char* local = zip + Le(c + 42, 4);
    e.method = static_cast<uint16_t>(Le(c + 10, 2));
    e.compressedSize = Le(c + 20, 4);
    e.size = Le(c + 24, 4);
    e.data = local + 30 + Le(local + 26, 2) + Le(local + 28, 2);
    pos += 46 + Le(c + 28, 2) + Le(c + 30, 2) + Le(c + 32, 2);
  }
  return entries;
}

// Inflates every entry into memory and checks its CRC, as any extraction must.
uLong InflateAll(const std::vector<Entry>& entries, std::vector<unsigned char>& out) {
  uLong check = 0;
  for (const Entry& e : entries) {
    if (e.method == 0) {
      std::copy_n(e.data, e.size, out.data());
    } else {
      z_stream z{};
      inflateInit2(&z, -MAX_WBITS);
      z.next_in = const_cast<Bytef*>(e.data);
      z.avail_in = e.compressedSize;
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      inflate(&z, Z_FINISH);
      inflateEnd(&z);
    }
    check ^= crc32(0, out.data(), e.size);
  }
  return check;
}

// The same with libdeflate's whole-buffer inflate and CRC-32, on one core.
uint32_t LibdeflateAll(const std::vector<Entry>& entries, std::vector<unsigned char>& out) {
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  uint32_t check = 0;
  for (const Entry& e : entries) {
    if (e.method == 0) {
      std::copy_n(e.data, e.size, out.data());
    } else {
      libdeflate_deflate_decompress(d, e.data, e.compressedSize, out.data(), e.size, nullptr);
    }
    check ^= libdeflate_crc32(0, out.data(), e.size);
  }
  libdeflate_free_decompressor(d);
  return check;
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

template <class F>
double Time(F&& f) {
  LARGE_INTEGER a, b;
  QueryPerformanceCounter(&a);
  f();
  QueryPerformanceCounter(&b);
  return Seconds(a, b);
}

double Best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// What the other thread does while the loop runs: extract, or (folder empty) only wait, for the
// gaps a busy machine shows anyway.
struct ExtractJob {
  std::wstring folder;
  DWORD loopThread;
};

DWORD WINAPI ExtractThenTell(void* param) {
  auto* job = static_cast<ExtractJob*>(param);
  if (job->folder.empty()) {
    Sleep(100);
  } else {
    ExtractPayload(job->folder, nullptr);
  }
  PostThreadMessageW(job->loopThread, WM_APP, 0, 0);
  return 0;
}

struct TimerGaps {
  double longest;
  double median;
};

// The gaps between a timer's ticks on this thread, which runs a message loop as a window's thread
// does, while another thread extracts into `folder`.
TimerGaps TimerGapsWhileExtracting(const std::wstring& folder) {
  ExtractJob job{folder, GetCurrentThreadId()};
  MSG msg;
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue exists before the post
  const UINT_PTR timer = SetTimer(nullptr, 0, 1, nullptr);
  HANDLE worker = CreateThread(nullptr, 0, ExtractThenTell, &job, 0, nullptr);
  std::vector<double> gaps;
  LARGE_INTEGER last, now;
  QueryPerformanceCounter(&last);
  while (GetMessageW(&msg, nullptr, 0, 0) > 0 && msg.message != WM_APP) {
    if (msg.message != WM_TIMER) continue;
    QueryPerformanceCounter(&now);
    gaps.push_back(Seconds(last, now));
    last = now;
  }
  KillTimer(nullptr, timer);
  WaitForSingleObject(worker, INFINITE);
  CloseHandle(worker);
  if (gaps.empty()) return {0, 0};
  return {*std::max_element(gaps.begin(), gaps.end()), Median(gaps)};
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
  HRSRC info = FindResourceW(nullptr, MAKEINTRESOURCEW(104), L"ZIP");
  if (!info) {
    std::fprintf(stderr, "no payload resource\n");
    return 1;
  }
  const auto* zip = static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, info)));
  const DWORD zipSize = SizeofResource(nullptr, info);
  const std::vector<Entry> entries = ListEntries(zip, zipSize);
  uint64_t total = 0;
  uint32_t largest = 0;
  for (const Entry& e : entries) {
    total += e.size;
    largest = std::max(largest, e.size);
  }
  std::vector<unsigned char> out(largest + 1);
  CreateDirectoryW(L"C:\\extract-bench", nullptr);

  InflateAll(entries, out);  // warms the resource pages and the caches
  std::vector<double> inflateTimes, libdeflateTimes, freshTimes, overTimes;
  for (int i = 0; i < runs; ++i) {
    inflateTimes.push_back(Time([&] { InflateAll(entries, out); }));
    libdeflateTimes.push_back(Time([&] { LibdeflateAll(entries, out); }));
    const std::wstring folder = L"C:\\extract-bench\\run" + std::to_wstring(i);
    bool ok = true;
    freshTimes.push_back(Time([&] { ok = ExtractPayload(folder, nullptr); }));
    overTimes.push_back(Time([&] { ok = ok && ExtractPayload(folder, nullptr); }));
    if (!ok) {
      std::fprintf(stderr, "extraction failed\n");
      return 1;
    }
  }

  // The machine is shared: the best run shows the cost of the work itself, the median what a
  // typical run sees.
  const double mb = static_cast<double>(total) / (1024.0 * 1024.0);
  std::printf("payload: %zu entries, %.1f MB compressed, %.1f MB written; %d runs\n", entries.size(),
              zipSize / (1024.0 * 1024.0), mb, runs);
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  std::printf("cores: %lu\n", system.dwNumberOfProcessors);
  std::printf("%-30s %8s %8s %9s %7s %7s\n", "", "best ms", "med. ms", "best MB/s", "ratio", "(med.)");
  std::printf("%-30s %8.1f %8.1f %9.1f\n", "inflate to memory, zlib", Best(inflateTimes) * 1e3,
              Median(inflateTimes) * 1e3, mb / Best(inflateTimes));
  const double inflateBest = Best(libdeflateTimes), inflateMedian = Median(libdeflateTimes);
  std::printf("%-30s %8.1f %8.1f %9.1f %7.2f %7.2f\n", "inflate to memory, libdeflate", inflateBest * 1e3,
              inflateMedian * 1e3, mb / inflateBest, 1.0, 1.0);
  bool met = true;
  for (const auto& [label, times] : {std::pair{"extract into a new folder", &freshTimes},
                                     std::pair{"extract over the same", &overTimes}}) {
    const double best = Best(*times), median = Median(*times);
    std::printf("%-30s %8.1f %8.1f %9.1f %7.2f %7.2f\n", label, best * 1e3, median * 1e3, mb / best,
                best / inflateBest, median / inflateMedian);
    met = met && best / inflateBest <= (system.dwNumberOfProcessors > 1 ? 1.0 : 1.3);
  }
  std::printf("target: ratios to libdeflate on one core <= %s -> %s\n",
              system.dwNumberOfProcessors > 1 ? "1.00 (several cores)" : "1.30", met ? "met" : "NOT met");

  for (const bool extracting : {false, true}) {
    std::vector<double> longest, typical;
    for (int i = 0; i < runs; ++i) {
      const std::wstring folder = extracting ? L"C:\\extract-bench\\timer" + std::to_wstring(i) : L"";
      const TimerGaps gaps = TimerGapsWhileExtracting(folder);
      longest.push_back(gaps.longest);
      typical.push_back(gaps.median);
    }
    const double worst = *std::max_element(longest.begin(), longest.end());
    std::printf("timer ticks on a message loop, %-16s longest gap %5.1f ms (median of runs %5.1f ms, typical gap "
                "%4.1f ms)%s\n",
                extracting ? "while extracting:" : "idle:", worst * 1e3, Median(longest) * 1e3, Median(typical) * 1e3,
                extracting ? (worst <= 0.016 ? "; target <= 16 -> met" : "; target <= 16 -> NOT met") : "");
  }
  return 0;
}
