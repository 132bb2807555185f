// Stand-in for the uninstaller (uninst.exe): records its start and ends at once with exit code 0.
#include <windows.h>

#include "start_log.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  quor_stub::AppendStartRecord();
  return 0;
}
