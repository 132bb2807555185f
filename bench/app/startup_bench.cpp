// Start-up benchmark: the time from process start to the first painted frame of the wizard, next
// to the same for a minimal Win32 program that paints one window, and their ratio; and the size
// of the installer without its two archives. Run under Wine with a display:
//   startup_bench.exe <quor-rds-setup.exe> <minimal_window.exe> [runs]
// or, to measure one change, the wizard of one build next to another's:
//   startup_bench.exe --versus <other quor-rds-setup.exe> <quor-rds-setup.exe> [runs]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Whether the window of the class shows a painted frame: its right part white, as both programs
// paint it, read back from the screen. The point is 640, 300 of a 670 x 420 window, at whatever
// display scale the window has.
bool IsPainted(const wchar_t* windowClass) {
  HWND window = FindWindowW(windowClass, nullptr);
  if (!window || !IsWindowVisible(window)) return false;
  RECT r;
  GetWindowRect(window, &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  if (width < 600) return false;
  HDC screen = GetDC(nullptr);
  COLORREF right = GetPixel(screen, r.left + width * 640 / 670, r.top + height * 300 / 420);
  ReleaseDC(nullptr, screen);
  return right == RGB(255, 255, 255);
}

double SecondsToFirstFrame(const std::wstring& program, const wchar_t* windowClass) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  std::wstring commandLine = L"\"" + program + L"\"";
  LARGE_INTEGER frequency, start, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process))
    return -1;
  double seconds = -1;
  for (int i = 0; i < 30000; ++i) {
    if (IsPainted(windowClass)) {
      QueryPerformanceCounter(&now);
      seconds = double(now.QuadPart - start.QuadPart) / double(frequency.QuadPart);
      break;
    }
    Sleep(1);
  }
  TerminateProcess(process.hProcess, 0);
  WaitForSingleObject(process.hProcess, 10000);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return seconds;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

double Lowest(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

double Highest(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

long ResourceSize(HMODULE module, int id, const wchar_t* type) {
  HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(id), type);
  return info ? static_cast<long>(SizeofResource(module, info)) : 0;
}

void PrintSizeWithoutArchives(const std::wstring& setup) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(setup.c_str(), GetFileExInfoStandard, &data)) return;
  HMODULE module = LoadLibraryExW(setup.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) return;
  long archives = ResourceSize(module, 104, L"ZIP") + ResourceSize(module, 105, L"ZIPRES");
  FreeLibrary(module);
  long total = static_cast<long>(data.nFileSizeLow);
  std::printf("installer size: %ld bytes, without its two archives: %ld bytes (target < 1048576)\n",
              total, total - archives);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const bool versus = argc > 1 && std::wstring(argv[1]) == L"--versus";
  if (versus) {
    ++argv;
    --argc;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: startup_bench [--versus] <quor-rds-setup.exe> <minimal_window.exe> [runs]\n");
    return 2;
  }
  int runs = argc > 3 ? _wtoi(argv[3]) : 5;
  // With --versus the yardstick is the first build's wizard, the measured one the second's.
  const wchar_t* yardstick = versus ? argv[1] : argv[2];
  const wchar_t* measured = versus ? argv[2] : argv[1];
  const wchar_t* yardstickClass = versus ? L"UIMainFrame" : L"MinimalWindow";
  std::vector<double> wizard, minimal;
  for (int i = 0; i < runs; ++i) {
    minimal.push_back(SecondsToFirstFrame(yardstick, yardstickClass));
    wizard.push_back(SecondsToFirstFrame(measured, L"UIMainFrame"));
  }
  double w = Median(wizard), m = Median(minimal);
  // Each wizard start against the minimal start just before it: the machine's drift between
  // pairs cancels out.
  std::vector<double> pairs;
  for (int i = 0; i < runs; ++i)
    if (minimal[i] > 0 && wizard[i] > 0) pairs.push_back(wizard[i] / minimal[i]);
  std::sort(pairs.begin(), pairs.end());
  std::printf(versus ? "first painted frame: this build %.0f ms (%.0f to %.0f), the other build %.0f ms (%.0f to %.0f), "
                      "ratio %.2f, median of %d; pairwise ratios %.2f, %.2f to %.2f\n"
                    : "first painted frame: wizard %.0f ms (%.0f to %.0f), minimal window %.0f ms (%.0f to %.0f), "
              "ratio %.2f, median of %d; pairwise ratios %.2f, %.2f to %.2f\n",
              w * 1000, Lowest(wizard) * 1000, Highest(wizard) * 1000, m * 1000, Lowest(minimal) * 1000,
              Highest(minimal) * 1000, m > 0 ? w / m : 0.0, runs, Median(pairs),
              pairs.empty() ? 0.0 : pairs.front(), pairs.empty() ? 0.0 : pairs.back());
  PrintSizeWithoutArchives(measured);
  return 0;
}
