// Extraction of the payload this program carries (resource "ZIP" 104) next to the bare cost of
// inflating the same entries to memory, in the same process. The ratio of the two is the price
// of the file system: target at most 1.3.
//
//   scripts/wine-test.sh build/win/bench/sysops/sysops_extract_bench.exe [runs]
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
  std::vector<double> inflateTimes, freshTimes, overTimes;
  for (int i = 0; i < runs; ++i) {
    inflateTimes.push_back(Time([&] { InflateAll(entries, out); }));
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
  const double inflateBest = Best(inflateTimes), inflateMedian = Median(inflateTimes);
  std::printf("%-26s %8s %8s %9s %7s %7s\n", "", "best ms", "med. ms", "best MB/s", "ratio", "(med.)");
  std::printf("%-26s %8.1f %8.1f %9.1f\n", "inflate to memory", inflateBest * 1e3, inflateMedian * 1e3,
              mb / inflateBest);
  bool met = true;
  for (const auto& [label, times] : {std::pair{"extract into a new folder", &freshTimes},
                                     std::pair{"extract over the same", &overTimes}}) {
    const double best = Best(*times), median = Median(*times);
    std::printf("%-26s %8.1f %8.1f %9.1f %7.2f %7.2f\n", label, best * 1e3, median * 1e3, mb / best,
                best / inflateBest, median / inflateMedian);
    met = met && best / inflateBest <= 1.3;
  }
  std::printf("target: best ratio <= 1.30 -> %s\n", met ? "met" : "NOT met");
  return 0;
}
