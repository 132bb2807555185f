// The installer's imports from user32, gdi32 and shell32, bound at their first call instead of by
// the loader. Loading user32 connects the process to the window system, which under Wine costs
// about 20 ms before WinMain, and more when Wine's desktop has to start; a silent installation
// needs none of it until a step that uses a window or COM, and that step runs on a worker.
//
// The compiler calls an imported function through its import slot, `__imp__Name@bytes`. Each
// slot here first holds a small stub: on its first call the stub has the function looked up in
// the library from the system folder, stores the address in the slot, and jumps to it with the
// caller's arguments untouched, so every later call goes straight to the function. Two threads
// that bind the same slot at once store the same address. Linked into the installer program
// only, before the system's import libraries, so these slots are the ones its code uses.
#include <windows.h>

#include <iterator>

#include "base/win32/system_library.h"

namespace {

// The libraries, by the numbers the stubs push.
const wchar_t* const kLibraryNames[] = {L"user32.dll", L"gdi32.dll", L"shell32.dll"};

}  // namespace

// Called by the stubs (cdecl, from the assembly below): the function's address, now in its slot.
// A function the system lacks would have stopped the program at its start had it been imported:
// here it ends the program at its first call, with the status the loader gives for it.
extern "C" void* QuorBindFirstUse(unsigned library, const char* name, void** slot) {
  void* function = library < std::size(kLibraryNames)
                       ? FindFunction<void*>(LoadSystemLibrary(kLibraryNames[library]), name)
                       : nullptr;
  if (!function) ExitProcess(static_cast<UINT>(STATUS_ENTRYPOINT_NOT_FOUND));
  *slot = function;
  return function;
}

// The common part of the stubs: with the library, the name and the slot pushed above the
// caller's return address, binds the slot and jumps to the function, as if the caller had
// called it directly. ecx and edx are kept for callers that rely on them past a call.
asm(".text\n"
    "quor_first_use_bind:\n"
    "  pushl %ecx\n"
    "  pushl %edx\n"
    "  pushl 16(%esp)\n"  // slot
    "  pushl 16(%esp)\n"  // name
    "  pushl 16(%esp)\n"  // library
    "  call _QuorBindFirstUse\n"
    "  addl $12, %esp\n"
    "  popl %edx\n"
    "  popl %ecx\n"
    "  addl $12, %esp\n"
    "  jmp *%eax\n");

#define QUOR_LIBRARY_user32 0
#define QUOR_LIBRARY_gdi32 1
#define QUOR_LIBRARY_shell32 2
#define QUOR_TEXT(x) #x
#define QUOR_NUMBER_TEXT(x) QUOR_TEXT(x)

// One import: its slot (first holding its stub), its name, and the stub.
#define QUOR_FIRST_USE(library, name, bytes)                   \
  asm(".data\n"                                                \
      ".globl \"__imp__" #name "@" #bytes "\"\n"                \
      "\"__imp__" #name "@" #bytes "\": .long quor_stub_" #name "\n" \
      ".section .rdata\n"                                       \
      "quor_name_" #name ": .asciz \"" #name "\"\n"             \
      ".text\n"                                                \
      "quor_stub_" #name ":\n"                                  \
      "  pushl $\"__imp__" #name "@" #bytes "\"\n"               \
      "  pushl $quor_name_" #name "\n"                          \
      "  pushl $" QUOR_NUMBER_TEXT(QUOR_LIBRARY_##library) "\n"     \
      "  jmp quor_first_use_bind\n");

QUOR_FIRST_USE(user32, BeginPaint, 8)
QUOR_FIRST_USE(user32, CallWindowProcW, 20)
QUOR_FIRST_USE(user32, CharLowerBuffW, 8)
QUOR_FIRST_USE(user32, ClientToScreen, 8)
QUOR_FIRST_USE(user32, CloseClipboard, 0)
QUOR_FIRST_USE(user32, CreateWindowExW, 48)
QUOR_FIRST_USE(user32, DefWindowProcW, 16)
QUOR_FIRST_USE(user32, DestroyIcon, 4)
QUOR_FIRST_USE(user32, DestroyWindow, 4)
QUOR_FIRST_USE(user32, DispatchMessageW, 4)
QUOR_FIRST_USE(user32, EmptyClipboard, 0)
QUOR_FIRST_USE(user32, EnableWindow, 8)
QUOR_FIRST_USE(user32, EndPaint, 8)
QUOR_FIRST_USE(user32, EqualRect, 8)
QUOR_FIRST_USE(user32, FillRect, 12)
QUOR_FIRST_USE(user32, FindWindowW, 8)
QUOR_FIRST_USE(user32, GetCapture, 0)
QUOR_FIRST_USE(user32, GetClassInfoExW, 12)
QUOR_FIRST_USE(user32, GetClassLongW, 8)
QUOR_FIRST_USE(user32, GetClientRect, 8)
QUOR_FIRST_USE(user32, GetCursorPos, 4)
QUOR_FIRST_USE(user32, GetDC, 4)
QUOR_FIRST_USE(user32, GetFocus, 0)
QUOR_FIRST_USE(user32, GetKeyState, 4)
QUOR_FIRST_USE(user32, GetMessageW, 16)
QUOR_FIRST_USE(user32, GetMonitorInfoW, 8)
QUOR_FIRST_USE(user32, GetSystemMetrics, 4)
QUOR_FIRST_USE(user32, GetWindow, 8)
QUOR_FIRST_USE(user32, GetWindowLongW, 8)
QUOR_FIRST_USE(user32, GetWindowRect, 8)
QUOR_FIRST_USE(user32, GetWindowTextLengthW, 4)
QUOR_FIRST_USE(user32, GetWindowTextW, 12)
QUOR_FIRST_USE(user32, GetWindowThreadProcessId, 8)
QUOR_FIRST_USE(user32, InvalidateRect, 12)
QUOR_FIRST_USE(user32, IsIconic, 4)
QUOR_FIRST_USE(user32, IsWindow, 4)
QUOR_FIRST_USE(user32, IsWindowVisible, 4)
QUOR_FIRST_USE(user32, IsZoomed, 4)
QUOR_FIRST_USE(user32, KillTimer, 8)
QUOR_FIRST_USE(user32, LoadCursorW, 8)
QUOR_FIRST_USE(user32, LoadImageW, 24)
QUOR_FIRST_USE(user32, MapWindowPoints, 16)
QUOR_FIRST_USE(user32, MessageBoxW, 16)
QUOR_FIRST_USE(user32, MonitorFromWindow, 8)
QUOR_FIRST_USE(user32, MsgWaitForMultipleObjects, 20)
QUOR_FIRST_USE(user32, NotifyWinEvent, 16)
QUOR_FIRST_USE(user32, OffsetRect, 12)
QUOR_FIRST_USE(user32, OpenClipboard, 4)
QUOR_FIRST_USE(user32, PeekMessageW, 20)
QUOR_FIRST_USE(user32, PostMessageW, 16)
QUOR_FIRST_USE(user32, PostQuitMessage, 4)
QUOR_FIRST_USE(user32, RegisterClassExW, 4)
QUOR_FIRST_USE(user32, RegisterWindowMessageW, 4)
QUOR_FIRST_USE(user32, ReleaseCapture, 0)
QUOR_FIRST_USE(user32, ReleaseDC, 8)
QUOR_FIRST_USE(user32, ScreenToClient, 8)
QUOR_FIRST_USE(user32, SendMessageW, 16)
QUOR_FIRST_USE(user32, SetCapture, 4)
QUOR_FIRST_USE(user32, SetClipboardData, 8)
QUOR_FIRST_USE(user32, SetCursor, 4)
QUOR_FIRST_USE(user32, SetFocus, 4)
QUOR_FIRST_USE(user32, SetForegroundWindow, 4)
QUOR_FIRST_USE(user32, SetTimer, 16)
QUOR_FIRST_USE(user32, SetWindowLongW, 12)
QUOR_FIRST_USE(user32, SetWindowPos, 28)
QUOR_FIRST_USE(user32, SetWindowRgn, 12)
QUOR_FIRST_USE(user32, SetWindowTextW, 8)
QUOR_FIRST_USE(user32, ShowWindow, 8)
QUOR_FIRST_USE(user32, TrackMouseEvent, 4)
QUOR_FIRST_USE(user32, TranslateMessage, 4)
QUOR_FIRST_USE(user32, UpdateLayeredWindow, 36)
QUOR_FIRST_USE(gdi32, BitBlt, 36)
QUOR_FIRST_USE(gdi32, CreateCompatibleDC, 4)
QUOR_FIRST_USE(gdi32, CreateDIBSection, 24)
QUOR_FIRST_USE(gdi32, CreateFontIndirectW, 4)
QUOR_FIRST_USE(gdi32, CreateRoundRectRgn, 24)
QUOR_FIRST_USE(gdi32, CreateSolidBrush, 4)
QUOR_FIRST_USE(gdi32, DeleteDC, 4)
QUOR_FIRST_USE(gdi32, DeleteObject, 4)
QUOR_FIRST_USE(gdi32, EnumFontFamiliesExW, 20)
QUOR_FIRST_USE(gdi32, ExtTextOutW, 32)
QUOR_FIRST_USE(gdi32, GdiFlush, 0)
QUOR_FIRST_USE(gdi32, GetDeviceCaps, 8)
QUOR_FIRST_USE(gdi32, GetObjectW, 12)
QUOR_FIRST_USE(gdi32, GetStockObject, 4)
QUOR_FIRST_USE(gdi32, GetTextExtentPoint32W, 16)
QUOR_FIRST_USE(gdi32, GetTextMetricsW, 8)
QUOR_FIRST_USE(gdi32, SelectObject, 8)
QUOR_FIRST_USE(gdi32, SetBkColor, 8)
QUOR_FIRST_USE(gdi32, SetBkMode, 8)
QUOR_FIRST_USE(gdi32, SetTextAlign, 8)
QUOR_FIRST_USE(gdi32, SetTextColor, 8)
QUOR_FIRST_USE(shell32, SHBrowseForFolderW, 4)
QUOR_FIRST_USE(shell32, ShellExecuteW, 24)
QUOR_FIRST_USE(shell32, SHGetPathFromIDListW, 8)
QUOR_FIRST_USE(shell32, SHGetSpecialFolderPathW, 16)
